#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/result.h"

namespace veltrano::shell::gtk {

// Content rules that stop every document load of a window's top frame except
// the application's own pages, before any request is made. The engine's
// navigation policy does not tell the top frame from the frames inside a
// page; its content rules do. The engine compiles them into `directory` on
// its own queue from construction; on the event loop they are then added to
// each content manager and `installed` is told the outcome.
class NavigationRules {
 public:
  using Installed = std::function<void(Status)>;

  NavigationRules(const std::filesystem::path& directory, const std::vector<WebKitUserContentManager*>& managers,
                  Installed installed);
  // Waits for a compilation still under way: its callback writes here.
  ~NavigationRules();
  NavigationRules(const NavigationRules&) = delete;
  NavigationRules& operator=(const NavigationRules&) = delete;

 private:
  // Where the engine's callback writes; the object never moves.
  struct Compilation {
    bool done = false;
    WebKitUserContentFilter* filter = nullptr;
    std::vector<WebKitUserContentManager*> managers;  // referenced until the end
    Installed installed;
  };

  Compilation compilation_;
};

// Keeps the web view's main frame on the application: a document load the
// content rules stopped stays stopped, whoever started it; navigations that
// no frame may start are refused at once.
void guard_navigation(WebKitWebView* web_view);

}  // namespace veltrano::shell::gtk
