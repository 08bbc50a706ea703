#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace veltrano::shell {

// What one frame inside the page may send through the bridge per second,
// and at most at once: the top page's own messages are never counted. A
// frame can do nothing with the bridge but ask whether the page runs in the
// shell and encrypt a key (a key, a salt and a version: well under a KiB),
// so this is far above any use and far below what stalls the window (the
// engine converts each message value by value on the page's thread, and
// again on the window's). A budget holds one second's worth, so a frame's
// single message is held to it as well.
inline constexpr double FRAME_MESSAGES_PER_SECOND = 16;
inline constexpr double FRAME_VALUES_PER_SECOND = 4'096;
inline constexpr double FRAME_BYTES_PER_SECOND = 64 * 1024;
// Messages of one frame posted and not yet answered: what waits to be converted.
inline constexpr std::size_t FRAME_MESSAGES_IN_FLIGHT = 8;
// The window's own count over all its frames together (the engine does not
// say which frame posted a message): for a frame that got past its own
// count, as a frame the page script cannot reach would.
inline constexpr double WINDOW_FRAMES_BUDGET_FACTOR = 2;

// What a frame's message past its budget is answered with.
std::string frame_over_budget_text();

// Token buckets for messages, values and bytes, each refilled continuously
// at its rate (times `factor`) and holding at most one second's worth. A
// message is looked at while every bucket holds something, and counted no
// further than what they hold; what was counted is then taken out.
class FrameBudget {
 public:
  using Clock = std::chrono::steady_clock;
  struct Allowance {
    std::size_t values;
    std::size_t bytes;
  };

  explicit FrameBudget(double factor = 1, Clock::time_point now = Clock::now());

  // What the next message may hold, or nullopt while the budget is spent.
  std::optional<Allowance> allowance(Clock::time_point now = Clock::now());
  void charge(std::size_t values, std::size_t bytes, Clock::time_point now = Clock::now());

 private:
  void refill(Clock::time_point now);

  double factor_;
  double messages_;
  double values_;
  double bytes_;
  Clock::time_point at_;
};

}  // namespace veltrano::shell
