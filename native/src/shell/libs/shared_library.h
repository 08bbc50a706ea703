#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "shell/result.h"

namespace veltrano::shell {

// A shared library opened at run time (RTLD_NOW | RTLD_LOCAL), closed when
// this goes. Only the owner of the handle looks its symbols up.
class SharedLibrary {
 public:
  // The error names the library and what the dynamic loader said.
  static Result<SharedLibrary> open(const std::string& soname);

  SharedLibrary(SharedLibrary&& other) noexcept
      : soname_(std::move(other.soname_)), handle_(std::exchange(other.handle_, nullptr)) {}
  SharedLibrary& operator=(SharedLibrary&&) = delete;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  const std::string& soname() const { return soname_; }
  Result<void*> symbol(const char* name) const;

 private:
  SharedLibrary(std::string soname, void* handle) : soname_(std::move(soname)), handle_(handle) {}

  std::string soname_;
  void* handle_ = nullptr;
};

// Fills a table of typed function pointers from one library; the first
// symbol missing is the error, and the later ones are not looked up.
class SymbolBinder {
 public:
  explicit SymbolBinder(const SharedLibrary& library) : library_(library) {}

  template <typename Function>
  void operator()(const char* name, Function*& slot) {
    if (!status_) return;
    auto found = library_.symbol(name);
    if (!found) {
      status_ = found.error();
      return;
    }
    slot = reinterpret_cast<Function*>(*found);
  }

  const Status& status() const { return status_; }

 private:
  const SharedLibrary& library_;
  Status status_ = ok_status();
};

// A slot of a function table: a pointer typed as the library's header
// declares the function, named as the function.
// The argument is a function's name: parentheses around it would not compile.
#define VELTRANO_LIBRARY_SLOT(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
// Binds the slot of that name in `api` with the binder `bind`.
#define VELTRANO_LIBRARY_BIND(name) bind(#name, api.name);

// A library loaded the first time it is asked for, from any thread, and its
// function table `Api` (which binds itself with `static void bind(SymbolBinder&,
// Api&)`). A failure is kept: every later call gives the same error.
template <typename Api>
class LazyLibrary {
 public:
  explicit LazyLibrary(std::string soname) : soname_(std::move(soname)) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  Result<const Api*> load() {
    std::call_once(once_, [this] {
      auto opened = SharedLibrary::open(soname_);
      if (!opened) {
        error_ = opened.error();
        return;
      }
      SymbolBinder bind(*opened);
      Api::bind(bind, api_);
      if (!bind.status()) {
        error_ = bind.status().error();
        return;
      }
      library_.emplace(std::move(*opened));
    });
    if (error_) return *error_;
    return &api_;
  }

  // The table; only after load() has succeeded.
  const Api& api() const { return api_; }

 private:
  const std::string soname_;
  std::once_flag once_;
  std::optional<SharedLibrary> library_;
  std::optional<Error> error_;
  Api api_{};
};

// The process's one instance of a library, named by `Api::SONAME`. Never
// closed, as a library linked at exec is not: callers may hold its objects
// until the process ends.
template <typename Api>
LazyLibrary<Api>& process_library() {
  static auto* library = new LazyLibrary<Api>(Api::SONAME);
  return *library;
}

}  // namespace veltrano::shell
