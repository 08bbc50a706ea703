// The remote procedures of the account service. Each runs with the caller's identity; the ones
// that look at other users' data are security-definer functions in the real service, so they
// read past the row policies but only answer what their signature promises.
#include <algorithm>
#include <map>
#include <set>

#include "http/exchange.h"
#include "rest/mutations.h"
#include "rest/rest_router.h"
#include "rest/values.h"
#include "util/encoding.h"
#include "util/time.h"

namespace standin {
namespace {

using Args = std::map<std::string, Json>;

struct Procedure {
  const char* name;
  std::vector<std::string> params;
  bool signed_in_only;
  Result<Json> (*run)(App&, const Caller&, const Args&);
};

std::string arg_text(const Args& args, const std::string& name) {
  auto it = args.find(name);
  if (it == args.end() || it->second.is_null()) return {};
  return it->second.is_string() ? it->second.get<std::string>() : it->second.dump();
}

Result<Json> check_user_exists(App& app, const Caller&, const Args& args) {
  return Json(app.users.by_email(to_lower(arg_text(args, "email_input"))) != nullptr);
}

Result<Json> get_user_email(App& app, const Caller&, const Args& args) {
  std::string id = arg_text(args, "p_user_id");
  if (!is_uuid(id)) return make_error(400, "22P02", "invalid input syntax for type uuid: \"" + id + "\"");
  const User* user = app.users.by_id(to_lower(id));
  return user ? Json(user->email) : Json(nullptr);
}

Result<Json> check_user_by_email(App& app, const Caller&, const Args& args) {
  const User* user = app.users.by_email(to_lower(arg_text(args, "p_email")));
  return Json::array({Json{{"user_exists", user != nullptr}, {"user_id", user ? Json(user->id) : Json(nullptr)}}});
}

// Turns the caller's pending, unexpired invitations into shares. The caller comes from the
// token; the ids in the body are only checked against it, never trusted.
Result<Json> convert_invitations(App& app, const Caller& caller, const Args& args) {
  std::string claimed = arg_text(args, "p_user_id");
  if (!claimed.empty() && to_lower(claimed) != caller.user_id)
    return make_error(403, "42501", "permission denied: invitations can only be converted for the caller");
  const User* user = app.users.by_id(caller.user_id);
  if (!user) return Json(0);
  int64_t now = now_us();
  Database work = app.db;
  WriteScope scope{work, caller, now, /*enforce_policies=*/false};
  const TableDef& shares = *find_table("integration_shares");
  int converted = 0;
  for (auto& invitation : work.table("integration_invitations")->rows) {
    if (invitation["status"] != "pending") continue;
    if (to_lower(invitation["shared_with_email"].get<std::string>()) != user->email) continue;
    const Json& expires = invitation["expires_at"];
    if (expires.is_string()) {
      auto at = parse_timestamptz(expires.get<std::string>());
      if (at && *at <= now) continue;
    }
    Json values = {{"owner_user_id", invitation["owner_user_id"]},
                   {"scopes", invitation["scopes"]},
                   {"expires_at", invitation["expires_at"]},
                   {"is_active", true}};
    // One share per integration, user and application: reuse a revoked one.
    Json* existing = nullptr;
    for (auto& share : work.table("integration_shares")->rows)
      if (share["integration_id"] == invitation["integration_id"] && share["shared_with_user_id"] == user->id &&
          share["app_id"] == invitation["app_id"])
        existing = &share;
    if (existing) {
      for (const auto& [k, v] : values.items()) (*existing)[k] = v;
      (*existing)["updated_at"] = format_timestamptz(now);
    } else {
      values["integration_id"] = invitation["integration_id"];
      values["shared_with_user_id"] = user->id;
      values["app_id"] = invitation["app_id"];
      auto inserted = insert_rows(scope, shares, values, {});
      if (!inserted) return inserted.error();
    }
    invitation["status"] = "accepted";
    invitation["updated_at"] = format_timestamptz(now);
    ++converted;
  }
  app.db = std::move(work);
  return Json(converted);
}

const std::vector<Procedure>& procedures() {
  static const std::vector<Procedure> list = {
      {"check_user_exists", {"email_input"}, false, check_user_exists},
      {"get_user_email", {"p_user_id"}, true, get_user_email},
      {"check_user_by_email", {"p_email"}, true, check_user_by_email},
      {"convert_invitations_for_user", {"p_user_id", "p_email"}, true, convert_invitations},
  };
  return list;
}

Error not_found(const std::string& name, const Args& args) {
  std::string names;
  for (const auto& [k, v] : args) names += (names.empty() ? "" : ", ") + k;
  return make_error(404, "PGRST202",
                    "Could not find the function public." + name + "(" + names + ") in the schema cache",
                    "Searched for the function public." + name +
                        (names.empty() ? " without parameters" : " with parameters " + names) +
                        " or with a single unnamed json/jsonb parameter, but no matches were "
                        "found in the schema cache.");
}

}  // namespace

void handle_rpc(App& app, const std::string& name, const Caller& caller, const httplib::Request& req,
                httplib::Response& res) {
  Args args;
  if (req.method == "POST") {
    if (!req.body.empty()) {
      auto body = read_json(req.body);
      if (!body || !body->is_object())
        return send_postgrest_error(res, make_error(400, "PGRST102", "Empty or invalid json", bad_json_reason(body)));
      for (const auto& [k, v] : body->items()) args[k] = v;
    }
  } else if (req.method == "GET" || req.method == "HEAD") {
    for (const auto& [k, v] : query_params(req))
      if (k != "apikey") args[k] = v;
  } else {
    return send_postgrest_error(res, make_error(405, "PGRST117", "Unsupported HTTP method: " + req.method));
  }

  const Procedure* proc = nullptr;
  for (const auto& p : procedures())
    if (name == p.name) proc = &p;
  std::set<std::string> given;
  for (const auto& [k, v] : args) given.insert(k);
  if (!proc || given != std::set<std::string>(proc->params.begin(), proc->params.end()))
    return send_postgrest_error(res, not_found(name, args));
  if (proc->signed_in_only && !caller.is_user())
    return send_postgrest_error(res, make_error(401, "42501", "permission denied for function " + name));

  std::lock_guard lock(app.mu);
  auto result = proc->run(app, caller, args);
  if (!result) return send_postgrest_error(res, result.error());
  send_json(res, 200, *result);
}

}  // namespace standin
