/*
 * Keeps three balances that grow with elapsed time and shrink with each message. Both allowance
 * and charge refill first, so no timer is needed; allowance takes nothing out, and the caller
 * charges afterwards what it counted.
 */
#include "shell/frame_budget.h"

#include <algorithm>

namespace veltrano::shell {

std::string frame_over_budget_text() {
  // Cast because to_string on a double would print "16.000000".
  return "the frame sends more than the bridge takes from a frame: " +
         std::to_string(static_cast<long>(FRAME_MESSAGES_PER_SECOND)) + " messages, " +
         std::to_string(static_cast<long>(FRAME_VALUES_PER_SECOND)) + " values and " +
         std::to_string(static_cast<long>(FRAME_BYTES_PER_SECOND)) + " bytes a second, " +
         std::to_string(FRAME_MESSAGES_IN_FLIGHT) + " messages at once";
}

FrameBudget::FrameBudget(double factor, Clock::time_point now)
    : factor_(factor),
      messages_(FRAME_MESSAGES_PER_SECOND * factor),
      values_(FRAME_VALUES_PER_SECOND * factor),
      bytes_(FRAME_BYTES_PER_SECOND * factor),
      at_(now) {}

void FrameBudget::refill(Clock::time_point now) {
  double seconds = std::chrono::duration<double>(now - at_).count();
  // Without elapsed time at_ stays put, so an earlier time point neither drains the balances nor
  // gets an interval credited twice.
  if (seconds <= 0) return;
  at_ = now;
  // At factor 1, an empty message bucket holds 4 after a quarter second and stops at 16.
  messages_ = std::min(FRAME_MESSAGES_PER_SECOND * factor_, messages_ + seconds * FRAME_MESSAGES_PER_SECOND * factor_);
  values_ = std::min(FRAME_VALUES_PER_SECOND * factor_, values_ + seconds * FRAME_VALUES_PER_SECOND * factor_);
  bytes_ = std::min(FRAME_BYTES_PER_SECOND * factor_, bytes_ + seconds * FRAME_BYTES_PER_SECOND * factor_);
}

std::optional<FrameBudget::Allowance> FrameBudget::allowance(Clock::time_point now) {
  refill(now);
  if (messages_ < 1 || values_ < 1 || bytes_ < 1) return std::nullopt;
  return Allowance{static_cast<std::size_t>(values_), static_cast<std::size_t>(bytes_)};
}

void FrameBudget::charge(std::size_t values, std::size_t bytes, Clock::time_point now) {
  refill(now);
  // Nothing is clamped at zero: an overdrawn balance must first be refilled before allowance
  // grants more.
  messages_ -= 1;
  values_ -= static_cast<double>(values);
  bytes_ -= static_cast<double>(bytes);
}

}  // namespace veltrano::shell
