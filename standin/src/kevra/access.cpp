#include "kevra/access.h"

#include <vector>

#include "util/encoding.h"
#include "util/time.h"

namespace standin {

Status check_kevra_access(const Database& db, const Caller& caller, const std::string& owner_id,
                          const std::string& app_id, const std::string& resource, int64_t now_us) {
  if (!caller.is_user()) return make_error(401, "unauthorized", "Unauthorized");
  std::string owner = owner_id.empty() ? caller.user_id : to_lower(owner_id);

  std::vector<Json> integrations;
  for (const auto& row : db.table("integrations")->rows)
    if (row["user_id"] == owner && row["integration_platform"] == "kevra" && row["is_active"] == true)
      integrations.push_back(row["id"]);

  if (owner == caller.user_id) {
    if (integrations.empty()) return make_error(404, "no_integration", "No active KEVRA integration");
    return ok_status();
  }
  for (const auto& share : db.table("integration_shares")->rows) {
    if (share["shared_with_user_id"] != caller.user_id || share["is_active"] != true) continue;
    if (share["app_id"] != app_id) continue;
    bool of_owner = false;
    for (const auto& id : integrations) of_owner = of_owner || share["integration_id"] == id;
    if (!of_owner) continue;
    if (share["expires_at"].is_string()) {
      auto until = parse_timestamptz(share["expires_at"].get<std::string>());
      if (!until || *until <= now_us) continue;
    }
    for (const auto& scope : share["scopes"])
      if (scope == resource) return ok_status();
  }
  return make_error(403, "forbidden", "Forbidden");
}

}  // namespace standin
