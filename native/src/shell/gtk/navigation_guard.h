#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/result.h"

namespace veltrano::shell::gtk {

// Content rules that stop every document load of a window's top frame except
// the application's own pages, before any request is made. The engine's
// navigation policy does not tell the top frame from the frames inside a
// page; its content rules do. The engine compiles them into `directory` on
// its own queue from construction, so that the windows are made meanwhile;
// `install` waits for the result and adds it to each content manager.
class NavigationRules {
 public:
  explicit NavigationRules(const std::filesystem::path& directory);
  ~NavigationRules();
  NavigationRules(const NavigationRules&) = delete;
  NavigationRules& operator=(const NavigationRules&) = delete;

  Status install(const std::vector<WebKitUserContentManager*>& managers);

 private:
  // Where the engine's callback writes; the object never moves.
  struct Compilation {
    bool done = false;
    WebKitUserContentFilter* filter = nullptr;
    std::string error;
  };
  void wait();

  Compilation compilation_;
};

// Keeps the web view's main frame on the application: a document load the
// content rules stopped stays stopped, whoever started it; navigations that
// no frame may start are refused at once.
void guard_navigation(WebKitWebView* web_view);

}  // namespace veltrano::shell::gtk
