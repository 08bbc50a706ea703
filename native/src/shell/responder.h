#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "shell/result.h"

namespace veltrano::shell {

// One answer to a page command: its value, or the error's message together
// with the page's code for it (see page_errors.h).
struct Reply {
  bool ok = false;
  nlohmann::json value;
  std::string code;

  static Reply success(nlohmann::json value) { return Reply{true, std::move(value), {}}; }
  static Reply failure(const Error& error);
};

// What the page gets for a command whose every responder was let go of
// without an answer.
inline constexpr const char* UNANSWERED_COMMAND = "the command ended without an answer";

// The single answer to one page command. Copies share one state; only the
// first answer is delivered, and when the last copy goes without one, the
// call is rejected with UNANSWERED_COMMAND, so the page never waits for ever.
// May be answered from any thread: the platform's reply function takes care
// of reaching the page's thread.
class Responder {
 public:
  using ReplyFn = std::function<void(const Reply& reply)>;

  explicit Responder(ReplyFn reply);

  void resolve(const nlohmann::json& value) const;
  void reject(const Error& error) const { answer(Reply::failure(error)); }
  // A failure with no finer code than "failed".
  void reject_message(const std::string& message) const { reject(Error{"failed", message}); }
  // Hands on an answer given to another responder.
  void forward(const Reply& reply) const { answer(reply); }
  bool answered() const;

 private:
  struct State {
    ReplyFn reply;
    std::atomic<bool> answered{false};
    ~State();
  };
  void answer(const Reply& reply) const;

  std::shared_ptr<State> state_;
};

}  // namespace veltrano::shell
