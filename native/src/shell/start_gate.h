#pragma once

#include <functional>
#include <vector>

namespace veltrano::shell {

// Holds the page's requests until what must be in force before any page runs
// is in force: a page acts only once its document has arrived, so holding its
// requests holds the page. Used on one thread (the event loop's).
class StartGate {
 public:
  // Called with true once the gate opens, with false if it never will.
  using Work = std::function<void(bool passed)>;

  // Runs `work` now when the gate is open or shut, else when it opens or shuts.
  void pass(Work work);

  // Runs the held work in the order it came, and later work at once.
  void open();

  // Refuses the held work, and later work at once.
  void shut();

  bool is_open() const { return state_ == State::Open; }

 private:
  enum class State { Waiting, Open, Shut };
  void release(State state);

  State state_ = State::Waiting;
  std::vector<Work> held_;
};

}  // namespace veltrano::shell
