#pragma once

#include "shell/invocation.h"
#include "shell/responder.h"

namespace veltrano::host {

// The application's own commands: `is_desktop` and `encrypt_api_key`.
// Answers and returns true for either; returns false, unanswered, for any
// other name (the shell then rejects it as not found).
bool dispatch_invoke(const shell::Invocation& call, const shell::Responder& responder);

// The description of a JSON value in a type-mismatch text, e.g. "integer `5`".
std::string describe_json_value(const nlohmann::json& value);

}  // namespace veltrano::host
