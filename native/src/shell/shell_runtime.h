#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "context/app_context.h"
#include "shell/app_directories.h"
#include "shell/lifetime.h"
#include "shell/page_notices.h"
#include "shell/result.h"
#include "shell/task_pool.h"
#include "shell/window_handle.h"

namespace veltrano::shell {

// What a running shell offers its services.
class ShellRuntime {
 public:
  virtual ~ShellRuntime() = default;

  virtual const context::AppContext& context() const = 0;
  virtual const AppDirectories& directories() const = 0;
  virtual TaskPool& tasks() = 0;

  // Runs the function on the main thread (the event loop) soon.
  virtual void post_to_main(std::function<void()> work) = 0;

  // Runs the function on the main thread once the first page has loaded:
  // for work at start that the page need not wait for.
  virtual void after_first_page(std::function<void()> work) { post_to_main(std::move(work)); }

  // nullptr when no window has that label.
  virtual WindowHandle* window(std::string_view label) = 0;

  // Ends the event loop, so that the process exits normally, once the work
  // that holds the application's end off is done.
  virtual void quit() = 0;

  // Opens an address with the system's default handler for its scheme.
  virtual Status open_with_default_handler(const std::string& uri) {
    return Error{"no_handler", "no default handler in this shell for " + uri};
  }

  // Notices for the page that wait until it listens; any thread may post.
  PageNotices& notices() { return notices_; }

  // When the application ends, and what holds its end off.
  Lifetime& lifetime() { return lifetime_; }

 private:
  PageNotices notices_;
  Lifetime lifetime_;
};

}  // namespace veltrano::shell
