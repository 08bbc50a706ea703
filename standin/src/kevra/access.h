#pragma once
// Who may read whose agency data through "kevra-fetch": the account database's own rule
// (private.agency_read_access), asked as the caller, so the row rules and this check are one.
#include <string>

#include "core/app.h"
#include "core/caller.h"
#include "core/result.h"

namespace standin {

// Allowed when the caller is the owner (an empty owner id means the caller) and the owner has an
// active KEVRA integration (else 404), or when the caller holds an active, unexpired share of
// that integration for `app_id` whose scopes include `resource` (else 403).
Status check_kevra_access(App& app, const Caller& caller, const std::string& owner_id, const std::string& app_id,
                          const std::string& resource);

}  // namespace standin
