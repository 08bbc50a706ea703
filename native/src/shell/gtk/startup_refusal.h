#pragma once

#include <string>

namespace veltrano::shell::gtk {

// Says in a window of its own why the application will not open, and waits
// until the user closes it: for a start-up that must stop before the page
// and the engine's processes exist. `title` is the window's title.
void show_startup_refusal(const std::string& title, const std::string& headline, const std::string& detail);

}  // namespace veltrano::shell::gtk
