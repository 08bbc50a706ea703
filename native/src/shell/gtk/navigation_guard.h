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
// page; its content rules do. Compiled into `directory` and added to each
// content manager.
Status install_navigation_rules(const std::filesystem::path& directory,
                                const std::vector<WebKitUserContentManager*>& managers);

// Keeps the web view's main frame on the application: a document load the
// content rules stopped stays stopped, whoever started it; navigations that
// no frame may start are refused at once.
void guard_navigation(WebKitWebView* web_view);

}  // namespace veltrano::shell::gtk
