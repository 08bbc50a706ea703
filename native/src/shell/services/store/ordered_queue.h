#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "shell/task_pool.h"

namespace veltrano::shell {

// Runs its tasks on a task pool one at a time, in the order they were
// pushed, so work on one file never overlaps or reorders while work on
// other files goes on beside it. Held by shared pointer: a task in flight
// keeps its queue alive. The pool must outlive every task pushed.
class OrderedQueue : public std::enable_shared_from_this<OrderedQueue> {
 public:
  static std::shared_ptr<OrderedQueue> create(TaskPool& pool);
  OrderedQueue(const OrderedQueue&) = delete;
  OrderedQueue& operator=(const OrderedQueue&) = delete;

  void push(std::function<void()> task);

 private:
  explicit OrderedQueue(TaskPool& pool) : pool_(pool) {}
  void drain();

  TaskPool& pool_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool draining_ = false;
};

}  // namespace veltrano::shell
