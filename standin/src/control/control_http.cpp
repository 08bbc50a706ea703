#include "control/control_http.h"

#include "auth/gotrue.h"
#include "http/exchange.h"
#include "rest/mutations.h"
#include "util/encoding.h"
#include "util/time.h"

namespace standin {
namespace {

std::string param(const httplib::Request& req, const std::string& name) {
  for (const auto& [k, v] : query_params(req))
    if (k == name) return v;
  return {};
}

void bad_request(httplib::Response& res, const std::string& message) { send_json(res, 400, Json{{"error", message}}); }

Json control_state(App& app) {
  std::lock_guard lock(app.mu);
  FeedSettings feed = app.feed_mode.get();
  return Json{
      {"switches", app.switches.list()},
      {"update_feed",
       {{"mode", feed.mode},
        {"drip_bytes", feed.drip_bytes},
        {"drip_interval_ms", feed.drip_interval_ms},
        {"truncate_ratio", feed.truncate_ratio}}},
      {"auth", {{"otp_ttl_seconds", app.config.otp_ttl_seconds}, {"jwt_ttl_seconds", app.config.jwt_ttl_seconds}}}};
}

void control(App& app, const httplib::Request& req, httplib::Response& res) {
  if (req.method == "GET") return send_json(res, 200, control_state(app));
  if (req.method == "DELETE") {
    app.switches.clear();
    app.feed_mode.reset();
    return send_json(res, 200, control_state(app));
  }
  auto body = read_json(req.body);
  if (!body || !body->is_object()) return bad_request(res, bad_json_message("body must be a JSON object", body));
  if (body->value("clear_switches", false)) app.switches.clear();
  if (body->contains("switches")) {
    const Json& list = (*body)["switches"];
    if (!list.is_array()) return bad_request(res, "switches must be a list");
    std::vector<Switch> parsed;
    for (const auto& item : list) {
      auto s = switch_from_json(item);
      if (!s) return bad_request(res, s.error().message);
      parsed.push_back(*s);
    }
    for (auto& s : parsed) app.switches.add(std::move(s));
  }
  if (body->contains("update_feed")) {
    auto set = app.feed_mode.set((*body)["update_feed"]);
    if (!set) return bad_request(res, set.error().message);
  }
  if (body->contains("auth")) {
    const Json& auth = (*body)["auth"];
    std::lock_guard lock(app.mu);
    app.config.otp_ttl_seconds = auth.value("otp_ttl_seconds", app.config.otp_ttl_seconds);
    app.config.jwt_ttl_seconds = auth.value("jwt_ttl_seconds", app.config.jwt_ttl_seconds);
  }
  send_json(res, 200, control_state(app));
}

// {"users": [{"email", "id"?, "session"?: true, "ttl_seconds"?}], "rows": {"table": [...]}}
// Rows skip the row policies but meet every constraint; a failure changes nothing.
void seed(App& app, const httplib::Request& req, httplib::Response& res) {
  auto body = read_json(req.body);
  if (!body || !body->is_object()) return bad_request(res, bad_json_message("body must be a JSON object", body));
  std::lock_guard lock(app.mu);
  Json out = {{"users", Json::array()}, {"rows", Json::object()}};
  for (const auto& spec : body->value("users", Json::array())) {
    std::string email = to_lower(json_text(spec, "email"));
    if (email.find('@') == std::string::npos) return bad_request(res, "every user needs an email");
    const User* user = app.users.by_email(email);
    if (!user) user = &create_account(app, email, to_lower(json_text(spec, "id")));
    Json entry = {{"id", user->id}, {"email", user->email}};
    if (spec.value("session", false))
      entry["session"] = issue_session(app, *user, spec.value("ttl_seconds", app.config.jwt_ttl_seconds));
    out["users"].push_back(entry);
  }
  Database work = app.db;
  Caller service;
  WriteScope scope{work, service, now_us(), false};
  const Json tables = body->value("rows", Json::object());
  for (const auto& [table_name, rows] : tables.items()) {
    const TableDef* table = find_table(table_name);
    if (!table) return bad_request(res, "unknown table " + table_name);
    auto inserted = insert_rows(scope, *table, rows, {});
    if (!inserted) return send_postgrest_error(res, inserted.error());
    out["rows"][table_name] = *inserted;
  }
  app.db = std::move(work);
  send_json(res, 200, out);
}

void reset(App& app, httplib::Response& res) {
  {
    std::lock_guard lock(app.mu);
    reset_account_state(app);
  }
  app.mail.clear();
  app.log.clear();
  app.switches.clear();
  app.feed_mode.reset();
  send_json(res, 200, Json{{"ok", true}});
}

}  // namespace

void handle_control(App& app, const std::string& path, const httplib::Request& req, httplib::Response& res) {
  const std::string& m = req.method;
  if (path == "mail" && m == "GET") return send_json(res, 200, app.mail.list(param(req, "to")));
  if (path == "mail" && m == "DELETE") {
    app.mail.clear();
    return send_json(res, 200, Json{{"ok", true}});
  }
  if (path == "requests" && m == "GET")
    return send_json(res, 200, app.log.list(param(req, "listener"), param(req, "path")));
  if (path == "requests" && m == "DELETE") {
    app.log.clear();
    return send_json(res, 200, Json{{"ok", true}});
  }
  if (path == "control" && (m == "GET" || m == "POST" || m == "DELETE")) return control(app, req, res);
  if (path == "seed" && m == "POST") return seed(app, req, res);
  if (path == "reset" && m == "POST") return reset(app, res);
  if (path == "health" && m == "GET")
    return send_json(res, 200,
                     Json{{"ok", true},
                          {"account", app.account_url},
                          {"kevra", app.kevra_url},
                          {"ai", app.ai_url},
                          {"updates", app.updates_url}});
  send_json(res, 404, Json{{"error", "no such stand-in endpoint: " + m + " /__standin/" + path}});
}

}  // namespace standin
