/*
 * Answers the test-control requests. handle_control picks the work by path and method: mail and
 * request-log calls go straight to the objects in App, while control, seed and reset have
 * functions of their own. control shows and changes the switches, the update feed and two auth
 * lifetimes; seed creates users and table rows in the database; reset empties the account state,
 * then the records held in memory. Code here that reads or changes the lifetimes holds app.mu.
 */
#include "control/control_http.h"

#include "auth/gotrue.h"
#include "auth/users.h"
#include "db/transaction.h"
#include "http/exchange.h"
#include "rest/caller_transaction.h"
#include "rest/sql_builder.h"
#include "util/encoding.h"

namespace standin {
namespace {

// The first parameter of that name wins; a missing one gives the same result as an empty one.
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
  // handle_control admits only GET, POST and DELETE, so this is a POST. Sections apply in the
  // order below, and a refusal keeps what earlier ones did: a bad update_feed answers 400 with the
  // new switches already added.
  auto body = read_json(req.body);
  // A reason is appended only for input nested too deep, such as 513 open brackets; a plain list
  // like [] gets the message alone.
  if (!body || !body->is_object()) return bad_request(res, bad_json_message("body must be a JSON object", body));
  if (body->value("clear_switches", false)) app.switches.clear();
  if (body->contains("switches")) {
    const Json& list = (*body)["switches"];
    if (!list.is_array()) return bad_request(res, "switches must be a list");
    // All items are parsed before any is added, so with two good switches and a bad third, none of
    // the three takes effect.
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
    // The lock must end with this block: control_state below locks app.mu again, and one thread
    // cannot lock a std::mutex twice. A key left out keeps its current value.
    std::lock_guard lock(app.mu);
    app.config.otp_ttl_seconds = auth.value("otp_ttl_seconds", app.config.otp_ttl_seconds);
    app.config.jwt_ttl_seconds = auth.value("jwt_ttl_seconds", app.config.jwt_ttl_seconds);
  }
  send_json(res, 200, control_state(app));
}

// {"users": [{"email", "id"?, "session"?: true, "ttl_seconds"?}], "rows": {"table": [...]}}
// Rows skip the row rules (they are written as the service) but meet every constraint; a
// failure among them changes none of them.
void seed(App& app, const httplib::Request& req, httplib::Response& res) {
  auto body = read_json(req.body);
  if (!body || !body->is_object()) return bad_request(res, bad_json_message("body must be a JSON object", body));
  Json out = {{"users", Json::array()}, {"rows", Json::object()}};
  int default_ttl = 0;
  {
    // Copied under the lock, so that app.mu is not held during the database work below.
    std::lock_guard lock(app.mu);
    default_ttl = app.config.jwt_ttl_seconds;
  }
  for (const auto& spec : body->value("users", Json::array())) {
    std::string email = to_lower(json_text(spec, "email"));
    if (email.find('@') == std::string::npos) return bad_request(res, "every user needs an email");
    Json entry;
    // Each user has a transaction of its own: if the third fails, the first two stay. An existing
    // user with this email is reused, and an "id" in the spec then has no effect.
    Status done = in_auth_transaction(*app.db, [&](db::Connection& conn) -> Status {
      auto user = find_user_by_email(conn, email);
      if (!user) return user.error();
      if (!*user) {
        auto added = add_user(conn, email, to_lower(json_text(spec, "id")));
        if (!added) return added.error();
        *user = std::move(*added);
      }
      entry = {{"id", (*user)->id}, {"email", (*user)->email}};
      if (!spec.value("session", false)) return ok_status();
      auto session = issue_session(app, conn, **user, spec.value("ttl_seconds", default_ttl));
      if (!session) return session.error();
      entry["session"] = std::move(*session);
      return ok_status();
    });
    if (!done) return bad_request(res, "cannot seed " + email + ": " + done.error().message);
    out["users"].push_back(entry);
  }

  const Json tables = body->value("rows", Json::object());
  Query everything;
  everything.select = *parse_select("");
  // Every row becomes a statement before the first one runs, so an unknown table or unusable row
  // is refused with no rows written, though the users made above stay. Json keeps key order, so
  // tables are written as listed and a parent table can precede the one that refers to it.
  std::vector<std::pair<std::string, Statement>> inserts;
  for (const auto& [table_name, rows] : tables.items()) {
    const RelationInfo* relation = app.schema.relation(table_name);
    if (!relation) return bad_request(res, "unknown table " + table_name);
    out["rows"][table_name] = Json::array();
    for (const auto& row : rows.is_array() ? rows : Json::array({rows})) {
      auto insert = build_insert(app.schema, *relation, row, {}, everything);
      if (!insert) return send_postgrest_error(res, insert.error());
      inserts.emplace_back(table_name, std::move(*insert));
    }
  }
  Status written =
      db::in_transaction(*app.db, db::Role::Service, R"({"role":"service_role"})", [&](db::Connection& conn) -> Status {
        for (const auto& [table_name, insert] : inserts) {
          auto rows = conn.query(insert.sql, insert.params);
          if (!rows) return rows.error();
          for (auto& row : json_rows(*rows)) out["rows"][table_name].push_back(row);
        }
        return ok_status();
      });
  if (!written) return send_postgrest_error(res, as_postgrest_error(written.error(), false));
  send_json(res, 200, out);
}

void reset(App& app, httplib::Response& res) {
  // The database goes first: if that fails, mail, log, switches and feed mode are left untouched.
  if (auto done = reset_account_state(app); !done)
    return send_json(res, 500, Json{{"error", "reset failed: " + done.error().message}});
  app.mail.clear();
  app.log.clear();
  app.switches.clear();
  app.feed_mode.reset();
  send_json(res, 200, Json{{"ok", true}});
}

}  // namespace

// The path comes without the /__standin/ prefix, which the 404 message puts back. A known path
// with another method, such as PUT control, ends in that 404 too.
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
