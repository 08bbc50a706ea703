#pragma once
// Errors travel as values: every fallible operation returns Result<T>.
#include <string>
#include <utility>
#include <variant>

namespace standin {

struct Error {
  int status = 500;  // HTTP status the error maps to
  std::string code;  // service-specific code ("PGRST116", "23505", "otp_expired", ...)
  std::string message;
  std::string details;  // empty means JSON null
  std::string hint;     // empty means JSON null
};

inline Error make_error(int status, std::string code, std::string message, std::string details = {},
                        std::string hint = {}) {
  return Error{status, std::move(code), std::move(message), std::move(details), std::move(hint)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace standin
