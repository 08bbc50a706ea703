#pragma once

#include <jsc/jsc.h>

#include <string>

#include "shell/invocation.h"

namespace veltrano::shell::gtk {

// Reads a page message {cmd, args}: args as JSON, or as a byte payload when
// the page sent an ArrayBuffer or a typed array.
Invocation read_ipc_message(JSCValue* message);

// The reply the page binding unwraps: {"ok":true,"value":…} or
// {"ok":false,"error":…}.
std::string reply_envelope(bool ok, const nlohmann::json& payload);

}  // namespace veltrano::shell::gtk
