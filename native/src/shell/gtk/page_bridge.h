#pragma once

#include <string>

namespace veltrano::shell::gtk {

// The engine's name for the command bridge: pages reach it as
// window.webkit.messageHandlers.<name>. Nothing outside the seam names it.
inline constexpr const char* IPC_HANDLER_NAME = "veltrano";

// A fresh random token for one window's top frame, as hexadecimal text.
std::string new_frame_token();

// The first script of the top frame: every message the page posts through the
// bridge carries the window's token from then on. Other frames see the bridge
// too, but cannot read the top frame's scripts or the token.
std::string top_frame_bridge_script(const std::string& token);

// A service's page script (a function body that uses `post(cmd, args)`) as
// the script the top frame runs.
std::string service_page_script(const std::string& body);

}  // namespace veltrano::shell::gtk
