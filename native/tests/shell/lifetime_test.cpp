/*
 * Puts off the callback given to a lifetime's end while holds remain, and checks that it runs
 * once, on the thread that drops the last hold.
 */
#include <gtest/gtest.h>

#include <thread>

#include "shell/lifetime.h"

namespace veltrano {
namespace {

TEST(Lifetime, TheEndWaitsForTheLastHoldAndRunsOnItsThread) {
  shell::Lifetime lifetime;
  std::stop_token token = lifetime.stop_token();
  int ended = 0;
  std::thread::id ended_on;
  {
    shell::Lifetime::Hold first = lifetime.hold();
    shell::Lifetime::Hold second = lifetime.hold();
    lifetime.end([&] {
      ++ended;
      ended_on = std::this_thread::get_id();
    });
    EXPECT_TRUE(token.stop_requested()) << "held work must see the end to wind up";
    EXPECT_TRUE(lifetime.held());
    { shell::Lifetime::Hold moved = std::move(first); }  // a moved hold lets go once
    EXPECT_EQ(ended, 0);
    // The closure owns the last hold and swaps it for an empty one off the main thread; join()
    // orders that before the reads of ended and ended_on.
    std::thread([held = std::move(second)]() mutable { held = shell::Lifetime::Hold(); }).join();
  }
  EXPECT_EQ(ended, 1);
  EXPECT_NE(ended_on, std::this_thread::get_id());
  EXPECT_FALSE(lifetime.held());

  // With nothing held, a later end runs at once.
  lifetime.end([&] { ++ended; });
  EXPECT_EQ(ended, 2);
}

}  // namespace
}  // namespace veltrano
