#pragma once

#include <string>
#include <utility>
#include <variant>

namespace veltrano::shell {

// An error as a value: a stable code for callers that branch on it, and
// the message the page sees.
struct Error {
  std::string code;
  std::string message;
};

// The one way the shell reports a failure: a value or the error that took
// its place. A service with an error type of its own may name it as `E`.
// Dropping a result unread drops its failure unseen, so the compiler warns.
template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

// For operations that give nothing back but may fail.
struct Done {};
using Status = Result<Done>;
inline Status ok_status() { return Done{}; }

}  // namespace veltrano::shell
