#include "shell/responder.h"

namespace veltrano::shell {

Responder::Responder(ReplyFn reply) : state_(std::make_shared<State>()) { state_->reply = std::move(reply); }

void Responder::resolve(const nlohmann::json& value) const { answer(true, value); }

void Responder::reject(const nlohmann::json& error) const { answer(false, error); }

bool Responder::answered() const { return state_->answered.load(); }

Responder::State::~State() {
  if (answered.load() || !reply) return;
  try {
    reply(false, nlohmann::json(UNANSWERED_COMMAND));
  } catch (...) {
    // A destructor lets nothing escape; the reply had its one chance.
  }
}

void Responder::answer(bool ok, const nlohmann::json& payload) const {
  if (state_->answered.exchange(true)) return;
  if (state_->reply) state_->reply(ok, payload);
}

}  // namespace veltrano::shell
