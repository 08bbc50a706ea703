#pragma once

#include <jsc/jsc.h>

#include <string>

#include "shell/frame_budget.h"
#include "shell/invocation.h"
#include "shell/responder.h"
#include "shell/result.h"

namespace veltrano::shell::gtk {

// Reads a page message {cmd, args, frame}: args as JSON, or as a byte payload
// when the page sent an ArrayBuffer or a typed array (which the top frame's
// script sends as {cmd, bytes: [byte, …], frame}). The engine offers the
// bridge to every frame and does not say which one posted, so the top frame's
// own script adds a token that no other frame can read; the call comes from
// the top frame only when `frame` is exactly that token. The origin's window
// and page are left for the caller to fill in. Before anything is converted
// the token is compared and the message counted against the message limits;
// one past them gives an error to answer the call with, as do arguments that
// cannot be read as JSON or that nest deeper than the JSON limit. A frame's
// service command is read without its arguments: the access check refuses
// it whatever they are. `frames`, when given, is the budget of the window's
// frames: a frame's message is refused unread while it is spent, and what
// one carries is taken out of it. The top frame's messages are never counted.
Result<Invocation> read_ipc_message(JSCValue* message, std::string_view top_frame_token, FrameBudget* frames = nullptr);

// The reply the page binding unwraps: {"ok":true,"value":…} or
// {"ok":false,"error":"<message>","code":"<code>"}. The code sits beside the
// message, so a page that reads only the message still reads it.
std::string reply_envelope(const Reply& reply);

}  // namespace veltrano::shell::gtk
