/*
 * Checks a task pool by what a caller can observe: whether a bounded wait finds it idle, how many
 * workers it has started and what a failed task leaves on stderr. Tasks that must stay busy block
 * on a shared future until the test sets its promise, so the pool's state is known at each check
 * in between. The counters are read after such a wait, when no task should still be changing them.
 */
#include "shell/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrano {
namespace {

TEST(TaskPoolIdle, WaitsForQueuedAndRunningTasksAndGivesUpAtItsLimit) {
  shell::TaskPool pool(2);
  EXPECT_TRUE(pool.wait_until_idle(std::chrono::milliseconds(0)));

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> finished{0};
  for (int i = 0; i < 5; ++i) pool.submit([released, &finished] { released.wait(), ++finished; });
  // Two workers are blocked and three tasks are queued, so the 20 ms run out.
  EXPECT_FALSE(pool.wait_until_idle(std::chrono::milliseconds(20)));

  release.set_value();
  EXPECT_TRUE(pool.wait_until_idle(std::chrono::seconds(20)));
  EXPECT_EQ(finished, 5);
}

TEST(TaskPoolWorkers, StartOnlyAsWorkArrivesAndNeverPastTheirNumber) {
  shell::TaskPool pool(3);
  EXPECT_EQ(pool.started_workers(), 0u);

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> finished{0};
  std::vector<std::size_t> started;
  for (int i = 0; i < 5; ++i) {
    pool.submit([released, &finished] { released.wait(), ++finished; });
    started.push_back(pool.started_workers());
  }
  // The first three blocked tasks each need a new worker; the last two have to queue.
  EXPECT_EQ(started, (std::vector<std::size_t>{1, 2, 3, 3, 3}));

  release.set_value();
  EXPECT_TRUE(pool.wait_until_idle(std::chrono::seconds(20)));
  EXPECT_EQ(finished, 5);
  pool.submit([&finished] { ++finished; });  // an idle worker takes it
  EXPECT_TRUE(pool.wait_until_idle(std::chrono::seconds(20)));
  EXPECT_EQ(pool.started_workers(), 3u);
  EXPECT_EQ(finished, 6);
}

TEST(TaskPoolFailures, AnEscapedExceptionIsToldWithItsTextAndTheWorkerGoesOn) {
  shell::TaskPool pool(1);
  std::atomic<int> finished{0};
  testing::internal::CaptureStderr();
  pool.submit([] { throw std::runtime_error("store file unwritable"); });
  // An int has no what() text, so its line ends without a colon and a message.
  pool.submit([] { throw 42; });
  pool.submit([&finished] { ++finished; });
  ASSERT_TRUE(pool.wait_until_idle(std::chrono::seconds(20)));
  std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged, "a worker task failed: store file unwritable\na worker task failed\n");
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace veltrano
