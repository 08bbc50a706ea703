#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shell/channel.h"
#include "shell/service.h"

namespace veltrano::shell {

// Named events between the page and the shell: the page listens with one of
// its channels; an emit reaches every listener of the name (emit_to only
// those in the target window).
class EventService final : public Service {
 public:
  std::string_view key() const override { return "event"; }
  void handle(const ServiceCall& call, const Responder& responder) override;
  std::vector<std::string_view> commands() const override { return {"listen", "unlisten", "emit", "emit_to"}; }

  // Delivers to the listeners of `event`; an empty target means every window.
  // Returns how many listeners it reached.
  std::size_t emit(const std::string& event, const nlohmann::json& payload, const std::string& target_window = "");

  // For listeners that are not page channels (and for tests). Page notices
  // that waited for a listener of `event` go to this one.
  std::uint64_t listen(const std::string& event, const std::string& window_label, Channel channel);

  // Delivers to the newest listener of `event` only: a page that was
  // reloaded leaves its listeners behind, and a notice is for the page that
  // is there now. False when nothing listens.
  bool notify_newest(const std::string& event, const nlohmann::json& payload);

 protected:
  // Delivers the runtime's page notices.
  void on_attach(ShellRuntime& runtime) override;

 private:
  struct Listener {
    std::uint64_t id;
    std::string window_label;
    Channel channel;
  };

  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::string, std::vector<Listener>> listeners_;
};

// Event names are letters, digits and "-", "/", ":", "_".
bool is_valid_event_name(const std::string& name);

}  // namespace veltrano::shell
