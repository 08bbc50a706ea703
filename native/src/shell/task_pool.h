#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrano::shell {

// Worker threads for the services' asynchronous commands, so the main thread
// never waits on the network or the disk.
class TaskPool {
 public:
  explicit TaskPool(std::size_t workers = DEFAULT_WORKERS);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void submit(std::function<void()> task);

  static constexpr std::size_t DEFAULT_WORKERS = 4;

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace veltrano::shell
