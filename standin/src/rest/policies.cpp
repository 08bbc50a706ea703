#include "rest/policies.h"

#include "util/time.h"

namespace standin {
namespace {

std::string text_of(const Json& row, const char* column) {
  auto it = row.find(column);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool owns_integration(const Database& db, const std::string& user_id, const std::string& integration_id) {
  const Json* integration = db.find("integrations", "id", integration_id);
  return integration && text_of(*integration, "user_id") == user_id;
}

// Active, and not past its end: an expired share grants nothing, as kevra-fetch also holds.
bool has_active_share(const Database& db, const std::string& user_id, const std::string& integration_id) {
  int64_t now = now_us();
  for (const auto& share : db.table("integration_shares")->rows) {
    if (text_of(share, "integration_id") != integration_id || text_of(share, "shared_with_user_id") != user_id ||
        !share.value("is_active", false))
      continue;
    auto end = share.find("expires_at");
    if (end != share.end() && !end->is_null()) {
      auto until = end->is_string() ? parse_timestamptz(end->get<std::string>()) : std::nullopt;
      if (!until || *until <= now) continue;
    }
    return true;
  }
  return false;
}

// The owner's secrets on a shared integration: the ciphertext of the key and the version of
// the salt, which every signed-in user can read, would give the sharee the key itself.
constexpr const char* OWNER_ONLY_COLUMNS[] = {"api_key", "salt_version"};

}  // namespace

bool row_visible(const Database& db, const Caller& caller, const std::string& table, const Json& row, Access access) {
  if (!caller.is_user()) return false;
  const std::string& uid = caller.user_id;
  if (table == "members") return access != Access::Delete && text_of(row, "id") == uid;
  if (table == "salt_table") return access == Access::Select;
  if (table == "integrations") {
    if (text_of(row, "user_id") == uid) return true;
    // A sharee reads the shared integration (never its changes) through the share.
    return access == Access::Select && has_active_share(db, uid, text_of(row, "id"));
  }
  if (table == "integration_shares" || table == "integration_invitations") {
    std::string integration = text_of(row, "integration_id");
    if (owns_integration(db, uid, integration)) return true;
    if (access != Access::Select) return false;
    if (text_of(row, "owner_user_id") == uid) return true;
    return table == "integration_shares" && text_of(row, "shared_with_user_id") == uid;
  }
  return false;
}

Json readable_row(const Database&, const Caller& caller, const std::string& table, const Json& row) {
  if (table != "integrations" || (caller.is_user() && text_of(row, "user_id") == caller.user_id)) return row;
  Json seen = row;
  for (const char* column : OWNER_ONLY_COLUMNS)
    if (seen.contains(column)) seen[column] = nullptr;
  return seen;
}

bool row_writable(const Database& db, const Caller& caller, const std::string& table, const Json& row) {
  if (!caller.is_user()) return false;
  const std::string& uid = caller.user_id;
  if (table == "members") return text_of(row, "id") == uid;
  if (table == "integrations") return text_of(row, "user_id") == uid;
  if (table == "integration_shares" || table == "integration_invitations")
    return text_of(row, "owner_user_id") == uid && owns_integration(db, uid, text_of(row, "integration_id"));
  return false;
}

}  // namespace standin
