#pragma once

#include <string_view>

namespace veltrano::shell {

// What the main window does when it is asked to show an address.
enum class MainFrameNavigation {
  Show,    // one of the application's own pages
  Refuse,  // anything else: the window stays where it is
};

// The main window never leaves the application: it shows only its own pages.
// An outside address is never handed on from here, as the engine does not
// say whether the page or a frame inside it asked for it; the page's own
// links to outside addresses reach the default browser through the shell's
// open command instead.
MainFrameNavigation main_frame_navigation(std::string_view url);

// Whether a navigation may start in any frame of the window. The engine does
// not say which frame is navigating, so this admits what a frame inside a page
// may show (web, data and blob documents, srcdoc); the main window's own rule
// is applied where the engine tells it apart.
bool may_start_navigation(std::string_view url);

}  // namespace veltrano::shell
