#pragma once
// Who may read whose agency data through "kevra-fetch".
#include <cstdint>
#include <string>

#include "core/caller.h"
#include "core/result.h"
#include "rest/database.h"

namespace standin {

// Allowed when the caller is the owner (an empty owner id means the caller) and the owner has an
// active KEVRA integration, or when the caller holds an active, unexpired share of that
// integration for `app_id` whose scopes include `resource`.
Status check_kevra_access(const Database& db, const Caller& caller, const std::string& owner_id,
                          const std::string& app_id, const std::string& resource, int64_t now_us);

}  // namespace standin
