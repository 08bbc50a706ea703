#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace veltrano::shell {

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
  using ReplyFn = std::function<void(bool ok, const nlohmann::json& payload)>;

  explicit Responder(ReplyFn reply);

  void resolve(const nlohmann::json& value) const;
  void reject(const nlohmann::json& error) const;
  void reject_message(const std::string& message) const { reject(nlohmann::json(message)); }
  bool answered() const;

 private:
  struct State {
    ReplyFn reply;
    std::atomic<bool> answered{false};
    ~State();
  };
  void answer(bool ok, const nlohmann::json& payload) const;

  std::shared_ptr<State> state_;
};

}  // namespace veltrano::shell
