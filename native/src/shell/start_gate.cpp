/*
 * Queues work while the gate waits and runs it, in order, once the first open or shut settles the
 * state for good.
 */
#include "shell/start_gate.h"

namespace veltrano::shell {

void StartGate::pass(Work work) {
  if (state_ == State::Waiting) return held_.push_back(std::move(work));
  work(state_ == State::Open);
}

void StartGate::open() { release(State::Open); }

void StartGate::shut() { release(State::Shut); }

void StartGate::release(State state) {
  if (state_ != State::Waiting) return;
  // Set before the held work runs, so work that calls pass() again is answered at once.
  state_ = state;
  std::vector<Work> held = std::move(held_);
  held_.clear();
  for (Work& work : held) work(state == State::Open);
}

}  // namespace veltrano::shell
