#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrano::shell {

// Worker threads for the services' asynchronous commands, so the main thread
// never waits on the network or the disk. Workers start as work arrives (up
// to `workers`), so nothing runs before the window that has nothing to do.
class TaskPool {
 public:
  explicit TaskPool(std::size_t workers = DEFAULT_WORKERS);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void submit(std::function<void()> task);

  // Waits until every task submitted so far has finished, or until `limit`
  // has passed; true when the pool went idle. Lets the process end without
  // losing file work the page has already asked for.
  bool wait_until_idle(std::chrono::milliseconds limit);

  // Workers started so far.
  std::size_t started_workers();

  static constexpr std::size_t DEFAULT_WORKERS = 4;

 private:
  void work();

  const std::size_t max_workers_;
  std::size_t waiting_ = 0;  // workers idle in wait
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace veltrano::shell
