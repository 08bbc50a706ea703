#pragma once

#include <string>

namespace veltrano::shell::gtk {

// The engine's name for the command bridge: pages reach it as
// window.webkit.messageHandlers.<name>. Nothing outside the seam names it.
inline constexpr const char* IPC_HANDLER_NAME = "veltrano";

// A fresh random token for one window's top frame, as hexadecimal text.
std::string new_frame_token();

// An expression whose value is a function (message, maxValues, maxBytes)
// that copies a message as the JSON the shell reads (plain objects, lists,
// texts, numbers, booleans, null, and byte views as they are), counting it
// on the way: it answers {within: true, copy, values, bytes} or, as soon as
// the count passes a limit, {within: false, tooDeep, values, bytes} (whether
// it was the depth that passed; the counts then just past the limit that
// stopped it). Nothing the page changes after the function was made
// (built-in methods, accessors, setters on prototypes) makes it pass more
// than it counted. `views_by_byte`: a byte view counts one value per byte,
// as the engine converts it in the page's process.
std::string message_copier_source(bool views_by_byte);

// The first script of every frame, the top one included, before any script of
// the frame's own: the bridge's post in this frame copies each message within
// the message limits and answers one past them with the refusal, without
// handing it to the engine, whose conversion of a large message would stall
// the page and the window. A frame inside the page also keeps to its budget
// (frame_budget.h): past it, or with too many messages unanswered, a message
// is refused before it is even copied. Set on the handler's prototype, for
// good.
std::string frame_guard_script();

// The first script of the top frame: every message the page posts through the
// bridge carries the window's token from then on. Other frames see the bridge
// too, but cannot read the top frame's scripts or the token.
std::string top_frame_bridge_script(const std::string& token);

// A service's page script (a function body that uses `post(cmd, args)`) as
// the script the top frame runs.
std::string service_page_script(const std::string& body);

}  // namespace veltrano::shell::gtk
