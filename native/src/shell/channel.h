#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/result.h"

namespace veltrano::shell {

class ShellRuntime;

// The page names a channel "__CHANNEL__:<id>" in a command's arguments.
inline constexpr const char* CHANNEL_PREFIX = "__CHANNEL__:";
// The DOM event through which the page's channels receive their messages.
inline constexpr const char* CHANNEL_EVENT = "veltrano:channel";

// A one-way stream of messages from a service to one page channel. The
// shell delivers them itself (a script event in the page), so the delivery
// is no page command and never meets the capability tables. Copies share
// one message counter; send may be called from any thread.
class Channel {
 public:
  using Sink = std::function<void(const nlohmann::json& message)>;

  explicit Channel(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

  // A channel into the page of the window `window_label`, from the
  // argument value the page passed.
  static Result<Channel> to_page(ShellRuntime& runtime, const std::string& window_label,
                                 const nlohmann::json& reference);

  void send(const nlohmann::json& message) const { state_->sink(message); }

 private:
  struct State {
    explicit State(Sink s) : sink(std::move(s)) {}
    Sink sink;
  };
  std::shared_ptr<State> state_;
};

// The script that hands message number `index` to the page's channel `id`.
std::string channel_script(std::uint64_t id, std::uint64_t index, const nlohmann::json& message);

}  // namespace veltrano::shell
