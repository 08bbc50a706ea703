#include "shell/task_pool.h"

#include <exception>
#include <iostream>

namespace veltrano::shell {

TaskPool::TaskPool(std::size_t workers) : max_workers_(workers) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
    // Every worker busy (or none yet): one more, while the limit allows.
    if (!stopping_ && waiting_ < queue_.size() && workers_.size() < max_workers_)
      workers_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

std::size_t TaskPool::started_workers() {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

bool TaskPool::wait_until_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return queue_.empty() && running_ == 0; });
}

void TaskPool::work() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --waiting_;
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    // A task answers its own errors; one that escapes is told on standard
    // error, and the worker goes on.
    try {
      task();
    } catch (const std::exception& error) {
      std::cerr << "a worker task failed: " << error.what() << std::endl;
    } catch (...) {
      std::cerr << "a worker task failed" << std::endl;
    }
    task = nullptr;  // its captures go before the pool counts as idle
    std::lock_guard lock(mutex_);
    if (--running_ == 0 && queue_.empty()) idle_.notify_all();
  }
}

}  // namespace veltrano::shell
