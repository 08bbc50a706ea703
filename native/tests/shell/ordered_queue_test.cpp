/*
 * Drives ordered queues that share one pool of workers. Tasks pushed to a queue record their turn,
 * and the records are read only after the pool's work is known to be over. A task that throws must
 * leave its text on stderr and not stop the tasks behind it.
 */
#include "shell/services/store/ordered_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrano {
namespace {

TEST(OrderedQueue, RunsEachQueuesTasksOneAtATimeInOrderBesideOtherQueues) {
  constexpr int TASKS = 2000;
  constexpr std::size_t QUEUES = 3;
  struct Trace {
    std::atomic<int> running{0};
    // Neither this flag nor order is atomic: the queue's promise to run one task at a time is what
    // keeps their writes apart.
    bool overlapped = false;
    std::vector<int> order;
  };
  std::vector<Trace> traces(QUEUES);
  std::promise<void> done;
  std::atomic<std::size_t> finished{0};
  // Declared after what its tasks touch, so its workers stop first.
  shell::TaskPool pool;
  std::vector<std::shared_ptr<shell::OrderedQueue>> queues;
  for (std::size_t i = 0; i < QUEUES; ++i) queues.push_back(shell::OrderedQueue::create(pool));

  for (int task = 0; task < TASKS; ++task) {
    std::size_t index = 0;
    for (const auto& queue : queues) {
      Trace& trace = traces[index++];
      queue->push([&trace, &done, &finished, task, total = QUEUES] {
        if (trace.running.fetch_add(1) != 0) trace.overlapped = true;
        trace.order.push_back(task);
        trace.running.fetch_sub(1);
        // Only the queue that brings finished to 3 sets the promise, as a second set_value would
        // throw.
        if (task == TASKS - 1 && finished.fetch_add(1) + 1 == total) done.set_value();
      });
    }
  }
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  for (const Trace& trace : traces) {
    EXPECT_FALSE(trace.overlapped);
    ASSERT_EQ(trace.order.size(), static_cast<std::size_t>(TASKS));
    for (int task = 0; task < TASKS; ++task) ASSERT_EQ(trace.order[task], task);
  }
}

TEST(OrderedQueue, AnEscapedExceptionIsToldWithItsTextAndTheTasksBehindItRun) {
  std::vector<int> ran;
  shell::TaskPool pool;
  auto queue = shell::OrderedQueue::create(pool);
  // Capture starts before the first push, since a worker may run the throwing task at once.
  testing::internal::CaptureStderr();
  queue->push([&ran] { ran.push_back(1); });
  queue->push([] { throw std::runtime_error("disk full"); });
  queue->push([&ran] { ran.push_back(3); });
  // Both the captured text and ran are read only after the pool is idle.
  ASSERT_TRUE(pool.wait_until_idle(std::chrono::seconds(20)));
  std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged, "a queued task failed: disk full\n");
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace veltrano
