#include "auth/gotrue.h"

#include "auth/bearer.h"
#include "auth/jwt.h"
#include "http/exchange.h"
#include "util/encoding.h"
#include "util/time.h"

namespace standin {
namespace {

bool valid_email(const std::string& email) {
  size_t at = email.find('@');
  if (email.size() > 255 || at == std::string::npos || at == 0 || at + 1 >= email.size()) return false;
  if (email.find('@', at + 1) != std::string::npos) return false;
  for (char c : email)
    if (std::isspace((unsigned char)c) || c == ',' || c == '<' || c == '>') return false;
  size_t dot = email.find('.', at);
  return dot != std::string::npos && dot > at + 1 && dot + 1 < email.size();
}

Json session_for(App& app, const User& user, const std::string& session_id, int ttl) {
  int64_t now = now_s();
  int64_t exp = now + ttl;
  Json claims = {{"iss", app.account_url + "/auth/v1"},
                 {"sub", user.id},
                 {"aud", "authenticated"},
                 {"exp", exp},
                 {"iat", now},
                 {"email", user.email},
                 {"phone", ""},
                 {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
                 {"user_metadata", Json::object()},
                 {"role", "authenticated"},
                 {"aal", "aal1"},
                 {"amr", Json::array({Json{{"method", "otp"}, {"timestamp", now}}})},
                 {"session_id", session_id},
                 {"is_anonymous", false}};
  return Json{{"access_token", sign_jwt(claims, app.config.jwt_secret)},
              {"token_type", "bearer"},
              {"expires_in", ttl},
              {"expires_at", exp},
              {"refresh_token", app.users.issue_refresh_token(session_id)},
              {"user", app.users.user_json(user)}};
}

void send_otp(App& app, const httplib::Request& req, httplib::Response& res) {
  auto body = read_json(req.body);
  if (!body || !body->is_object())
    return send_auth_error(res, 400, "bad_json", bad_json_message("Could not parse request body as JSON", body));
  std::string raw = json_text(*body, "email");
  if (raw.empty())
    return send_auth_error(res, 422, "validation_failed", "Only an email address or phone number should be provided");
  std::string email = to_lower(raw);
  if (!valid_email(email))
    return send_auth_error(res, 400, "validation_failed", "Unable to validate email address: invalid format");
  bool create = body->value("create_user", true);
  std::string code;
  {
    std::lock_guard lock(app.mu);
    const User* user = app.users.by_email(email);
    if (!user && !create) return send_auth_error(res, 422, "otp_disabled", "Signups not allowed for otp");
    if (!user) user = &create_account(app, email);
    code = app.users.issue_code(user->id, now_us(), app.config.otp_ttl_seconds);
  }
  app.mail.send("otp", email, "Your sign-in code", "Your one-time sign-in code is " + code, Json{{"code", code}});
  send_json(res, 200, Json::object());
}

void verify(App& app, const httplib::Request& req, httplib::Response& res) {
  auto body = read_json(req.body);
  if (!body || !body->is_object())
    return send_auth_error(res, 400, "bad_json", bad_json_message("Could not parse request body as JSON", body));
  std::string type = json_text(*body, "type");
  if (type != "email" && type != "magiclink" && type != "signup")
    return send_auth_error(res, 400, "validation_failed", "Verify requires a verification type");
  std::string email = to_lower(json_text(*body, "email"));
  std::string token = trim(json_text(*body, "token"));
  std::lock_guard lock(app.mu);
  const User* user = app.users.by_email(email);
  if (!user || token.empty() || !app.users.redeem_code(user->id, token, now_us()))
    return send_auth_error(res, 403, "otp_expired", "Token has expired or is invalid");
  std::string session = app.users.start_session(user->id, now_us());
  send_json(res, 200, session_for(app, *user, session, app.config.jwt_ttl_seconds));
}

void token(App& app, const httplib::Request& req, httplib::Response& res) {
  std::string grant;
  for (const auto& [k, v] : query_params(req))
    if (k == "grant_type") grant = v;
  if (grant != "refresh_token") return send_auth_error(res, 400, "validation_failed", "Unsupported grant type");
  auto body = read_json(req.body);
  if (!body || !body->is_object())
    return send_auth_error(res, 400, "bad_json", bad_json_message("Could not parse request body as JSON", body));
  std::string refresh = json_text(*body, "refresh_token");
  std::lock_guard lock(app.mu);
  auto rotation = app.users.rotate(refresh);
  if (rotation.outcome == Users::Rotation::Outcome::AlreadyUsed)
    return send_auth_error(res, 400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  auto user_id = app.users.session_user(rotation.session_id);
  const User* user = user_id ? app.users.by_id(*user_id) : nullptr;
  if (rotation.outcome == Users::Rotation::Outcome::NotFound || !user)
    return send_auth_error(res, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  Json session = session_for(app, *user, rotation.session_id, app.config.jwt_ttl_seconds);
  session["refresh_token"] = rotation.token;
  send_json(res, 200, session);
}

// The signed-in caller of /user and /logout, or an answer already sent.
const User* session_user(App& app, const httplib::Request& req, httplib::Response& res, Caller& caller) {
  std::string tok = bearer_token(req);
  if (tok.empty()) {
    send_auth_error(res, 401, "no_authorization", "This endpoint requires a valid Bearer token");
    return nullptr;
  }
  TokenCheck check = read_token(app, tok);
  if (!check.ok) {
    send_auth_error(res, 403, "bad_jwt",
                    check.expired ? "invalid JWT: unable to parse or verify signature, token has "
                                    "invalid claims: token is expired"
                                  : "invalid JWT: unable to parse or verify signature, " + check.reason);
    return nullptr;
  }
  if (!check.caller.is_user()) {
    send_auth_error(res, 403, "bad_jwt", "invalid claim: missing sub claim");
    return nullptr;
  }
  caller = check.caller;
  const User* user = app.users.by_id(caller.user_id);
  if (!user) {
    send_auth_error(res, 403, "user_not_found", "User from sub claim in JWT does not exist");
    return nullptr;
  }
  if (!caller.session_id.empty() && !app.users.session_active(caller.session_id)) {
    send_auth_error(res, 403, "session_not_found", "Session from session_id claim in JWT does not exist");
    return nullptr;
  }
  return user;
}

void get_user(App& app, const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(app.mu);
  Caller caller;
  const User* user = session_user(app, req, res, caller);
  if (user) send_json(res, 200, app.users.user_json(*user));
}

void logout(App& app, const httplib::Request& req, httplib::Response& res) {
  std::string scope = "global";
  for (const auto& [k, v] : query_params(req))
    if (k == "scope") scope = v;
  if (scope != "global" && scope != "local" && scope != "others")
    return send_auth_error(res, 400, "validation_failed", "Unsupported logout scope");
  std::lock_guard lock(app.mu);
  Caller caller;
  const User* user = session_user(app, req, res, caller);
  if (!user) return;
  if (scope == "local")
    app.users.end_session(caller.session_id);
  else if (scope == "others")
    app.users.end_user_sessions(user->id, caller.session_id);
  else
    app.users.end_user_sessions(user->id);
  res.status = 204;
}

}  // namespace

Json issue_session(App& app, const User& user, int ttl_seconds) {
  return session_for(app, user, app.users.start_session(user.id, now_us()), ttl_seconds);
}

void handle_auth(App& app, const std::string& path, const httplib::Request& req, httplib::Response& res) {
  struct Route {
    const char* method;
    const char* path;
    void (*fn)(App&, const httplib::Request&, httplib::Response&);
  };
  static const Route routes[] = {{"POST", "/otp", send_otp},
                                 {"POST", "/verify", verify},
                                 {"POST", "/token", token},
                                 {"GET", "/user", get_user},
                                 {"POST", "/logout", logout}};
  bool path_known = false;
  std::string method = req.method == "HEAD" ? "GET" : req.method;
  for (const auto& r : routes) {
    if (path != r.path) continue;
    path_known = true;
    if (method == r.method) return r.fn(app, req, res);
  }
  if (path == "/health" || path == "/settings") {
    return send_json(
        res, 200,
        Json{{"name", "GoTrue"}, {"version", "standin"}, {"external", {{"email", true}}}, {"disable_signup", false}});
  }
  if (path_known) return send_auth_error(res, 405, "method_not_allowed", "Method Not Allowed");
  send_auth_error(res, 404, "not_found", "Not Found");
}

}  // namespace standin
