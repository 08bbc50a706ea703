/*
 * Delivers at most one answer per command through a state that copies of a responder share, with
 * the destructor as fallback.
 */
#include "shell/responder.h"

#include "shell/page_errors.h"

namespace veltrano::shell {

Responder::Responder(ReplyFn reply) : state_(std::make_shared<State>()) { state_->reply = std::move(reply); }

Reply Reply::failure(const Error& error) {
  return Reply{false, error.message, std::string(to_string(page_error_code(error.code)))};
}

void Responder::resolve(const nlohmann::json& value) const { answer(Reply::success(value)); }

bool Responder::answered() const { return state_->answered.load(); }

Responder::State::~State() {
  if (answered.load() || !reply) return;
  try {
    reply(Reply::failure(Error{"failed", UNANSWERED_COMMAND}));
  } catch (...) {
    // A destructor lets nothing escape; the reply had its one chance.
  }
}

void Responder::answer(const Reply& reply) const {
  // exchange sets the flag and returns its old value in one step, so of two threads answering
  // together only one reads false.
  if (state_->answered.exchange(true)) return;
  if (state_->reply) state_->reply(reply);
}

}  // namespace veltrano::shell
