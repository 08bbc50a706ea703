#pragma once

#include <string_view>

namespace veltrano::shell {

// What the main window does when its page asks to show an address.
enum class MainFrameNavigation {
  Show,                    // one of the application's own pages
  OpenWithDefaultHandler,  // an outside web, mail or telephone address
  Refuse,                  // anything else: the window stays where it is
};

// The main window never leaves the application: it shows only its own pages
// and hands outside addresses to the system, as it does "_blank" links.
MainFrameNavigation main_frame_navigation(std::string_view url);

// Whether a navigation may start in any frame of the window. The engine does
// not say which frame is navigating, so this admits what a frame inside a page
// may show (web, data and blob documents, srcdoc) and the addresses the main
// window hands on; the main window's own rule is applied where the engine
// tells it apart.
bool may_start_navigation(std::string_view url);

}  // namespace veltrano::shell
