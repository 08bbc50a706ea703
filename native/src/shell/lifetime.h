#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <stop_token>
#include <vector>

namespace veltrano::shell {

// The application's end as its services see it. Once the end is asked for
// (the last window closes, the application quits), the stop token is set and
// long work (a download, a feed query) stops at its next look at it. Work that
// must not be cut off half-way (an installation swapping the application's
// folder) holds the end off with a Hold; it still sees the token and winds up
// as soon as it safely can.
class Lifetime {
 public:
  // Keeps the end off while it lives. Move-only; an empty hold holds nothing.
  class Hold {
   public:
    Hold() = default;
    ~Hold() { release(); }
    Hold(Hold&& other) noexcept : lifetime_(other.lifetime_) { other.lifetime_ = nullptr; }
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    friend class Lifetime;
    explicit Hold(Lifetime* lifetime) : lifetime_(lifetime) {}
    void release();
    Lifetime* lifetime_ = nullptr;
  };

  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  Hold hold();
  std::stop_token stop_token() const { return stop_.get_token(); }
  bool ending() const { return stop_.stop_requested(); }
  // Whether some work holds the end off now.
  bool held();

  // Asks everything to stop. `ended` runs once no hold remains: at once, on
  // this thread, when none does; else on the thread that lets the last go.
  void end(std::function<void()> ended);

 private:
  void let_go();

  std::stop_source stop_;
  std::mutex mutex_;
  std::size_t holds_ = 0;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace veltrano::shell
