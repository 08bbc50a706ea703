/*
 * Counts holds under a mutex and runs the end callbacks outside it, on whichever thread finds or
 * brings the count to zero.
 */
#include "shell/lifetime.h"

namespace veltrano::shell {

Lifetime::Hold& Lifetime::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    release();
    lifetime_ = other.lifetime_;
    other.lifetime_ = nullptr;
  }
  return *this;
}

void Lifetime::Hold::release() {
  if (lifetime_) lifetime_->let_go();
  lifetime_ = nullptr;
}

Lifetime::Hold Lifetime::hold() {
  std::lock_guard lock(mutex_);
  ++holds_;
  return Hold(this);
}

bool Lifetime::held() {
  std::lock_guard lock(mutex_);
  return holds_ > 0;
}

void Lifetime::end(std::function<void()> ended) {
  stop_.request_stop();
  {
    std::lock_guard lock(mutex_);
    if (holds_ > 0) {
      if (ended) waiting_.push_back(std::move(ended));
      return;
    }
  }
  if (ended) ended();
}

void Lifetime::let_go() {
  std::vector<std::function<void()>> ended;
  {
    std::lock_guard lock(mutex_);
    if (--holds_ > 0) return;
    // Swapped out under the lock and run after it, so a callback can call hold() without
    // deadlocking. With two holds, the first release leaves 1 and returns; the second reaches 0.
    ended.swap(waiting_);
  }
  for (auto& run : ended) run();
}

}  // namespace veltrano::shell
