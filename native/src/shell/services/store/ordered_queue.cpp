#include "shell/services/store/ordered_queue.h"

#include <exception>
#include <iostream>

namespace veltrano::shell {

std::shared_ptr<OrderedQueue> OrderedQueue::create(TaskPool& pool) {
  return std::shared_ptr<OrderedQueue>(new OrderedQueue(pool));
}

void OrderedQueue::push(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    if (draining_) return;
    draining_ = true;
  }
  pool_.submit([self = shared_from_this()] { self->drain(); });
}

// One pool task at a time drains the queue; a push while it runs only
// appends, so the order holds without a second worker joining in.
void OrderedQueue::drain() {
  while (true) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) {
        draining_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // A task answers its own errors; one that escapes is told on standard
    // error, and the tasks behind it still run.
    try {
      task();
    } catch (const std::exception& error) {
      std::cerr << "a queued task failed: " << error.what() << std::endl;
    } catch (...) {
      std::cerr << "a queued task failed" << std::endl;
    }
  }
}

}  // namespace veltrano::shell
