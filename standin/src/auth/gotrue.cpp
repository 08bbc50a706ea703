/*
 * Serves the sign-in endpoints: a one-time code is mailed, then redeemed for a session, which can
 * be refreshed, looked up or ended. handle_auth picks the handler by path and method. A handler
 * checks the request first, does its database work in one auth transaction whose lambda leaves
 * results in captured locals, and answers once that transaction has ended. A database failure
 * travels as a failed Status and becomes a 500, while a request turned down travels as a Refusal
 * with its own status and code.
 */
#include "auth/gotrue.h"

#include "auth/bearer.h"
#include "auth/jwt.h"
#include "auth/users.h"
#include "http/exchange.h"
#include "util/encoding.h"
#include "util/time.h"

namespace standin {
namespace {

bool valid_email(const std::string& email) {
  size_t at = email.find('@');
  if (email.size() > 255 || at == std::string::npos || at == 0 || at + 1 >= email.size()) return false;
  if (email.find('@', at + 1) != std::string::npos) return false;
  // The cast matters because std::isspace is undefined for negative values, which bytes of
  // non-ASCII text can have as plain char.
  for (char c : email)
    if (std::isspace((unsigned char)c) || c == ',' || c == '<' || c == '>') return false;
  size_t dot = email.find('.', at);
  return dot != std::string::npos && dot > at + 1 && dot + 1 < email.size();
}

// What a handler found wrong, answered once the transaction has ended.
struct Refusal {
  // Zero means nothing was refused, so a default Refusal tests false.
  int status = 0;
  std::string code, message;
  explicit operator bool() const { return status != 0; }
};

// A failed transaction outranks a refusal noted inside it. With neither, nothing is sent, so
// handlers call this only when one of the two is set.
void answer(httplib::Response& res, const Status& done, const Refusal& refusal) {
  if (!done) return send_auth_error(res, 500, "unexpected_failure", done.error().message);
  if (refusal) return send_auth_error(res, refusal.status, refusal.code, refusal.message);
}

// Builds the token answer for a session row that already exists. The access token is signed from
// the claims and not stored, while the refresh token is inserted through conn and so belongs to
// the caller's transaction. With now at 1000 and a ttl of 3600, both the exp claim and expires_at
// are 4600.
Result<Json> session_for(App& app, db::Connection& conn, const User& user, const std::string& session_id, int ttl) {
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
  auto refresh = issue_refresh_token(conn, session_id);
  if (!refresh) return refresh.error();
  return Json{{"access_token", sign_jwt(claims, app.config.jwt_secret)},
              {"token_type", "bearer"},
              {"expires_in", ttl},
              {"expires_at", exp},
              {"refresh_token", *refresh},
              {"user", user_json(user)}};
}

// The setting comes by reference so that it is read under the lock; passed by value it would be
// copied before the lock is taken. Handlers call this before their transaction, so app.mu is not
// held during database work.
int configured(App& app, const int& setting) {
  std::lock_guard lock(app.mu);
  return setting;
}

// Finds the user for the address, or adds one unless create_user is false, then stores a code for
// them and mails it.
void send_otp(App& app, const httplib::Request& req, httplib::Response& res) {
  auto body = read_json(req.body);
  if (!body || !body->is_object())
    return send_auth_error(res, 400, "bad_json", bad_json_message("Could not parse request body as JSON", body));
  std::string raw = json_text(*body, "email");
  if (raw.empty())
    return send_auth_error(res, 422, "validation_failed", "Only an email address or phone number should be provided");
  // Lowercased here and in verify, so differing capitals in the two requests still lead to the
  // same user.
  std::string email = to_lower(raw);
  if (!valid_email(email))
    return send_auth_error(res, 400, "validation_failed", "Unable to validate email address: invalid format");
  bool create = body->value("create_user", true);
  int ttl = configured(app, app.config.otp_ttl_seconds);
  std::string code;
  Refusal refusal;
  Status done = in_auth_transaction(*app.db, [&](db::Connection& conn) -> Status {
    auto user = find_user_by_email(conn, email);
    if (!user) return user.error();
    // A refusal is recorded and the lambda still returns ok, because a failed Status would be
    // answered as a 500 instead of this 422.
    if (!*user && !create) {
      refusal = {422, "otp_disabled", "Signups not allowed for otp"};
      return ok_status();
    }
    if (!*user) {
      auto added = add_user(conn, email);
      // The added user is moved into the lookup's result, so the code below is issued the same way
      // for new and known users.
      if (!added) return added.error();
      *user = std::move(*added);
    }
    auto issued = issue_code(conn, (*user)->id, ttl);
    if (!issued) return issued.error();
    code = *issued;
    return ok_status();
  });
  if (!done || refusal) return answer(res, done, refusal);
  // Mail goes out only after the transaction succeeded, so no code is sent whose row was not
  // stored.
  app.mail.send("otp", email, "Your sign-in code", "Your one-time sign-in code is " + code, Json{{"code", code}});
  send_json(res, 200, Json::object());
}

// Redeems the mailed code and opens a session in the same transaction, so spending the code,
// recording the sign-in and creating the session belong together.
void verify(App& app, const httplib::Request& req, httplib::Response& res) {
  auto body = read_json(req.body);
  if (!body || !body->is_object())
    return send_auth_error(res, 400, "bad_json", bad_json_message("Could not parse request body as JSON", body));
  std::string type = json_text(*body, "type");
  if (type != "email" && type != "magiclink" && type != "signup")
    return send_auth_error(res, 400, "validation_failed", "Verify requires a verification type");
  std::string email = to_lower(json_text(*body, "email"));
  std::string token = trim(json_text(*body, "token"));
  int ttl = configured(app, app.config.jwt_ttl_seconds);
  Json session;
  Refusal refusal;
  Status done = in_auth_transaction(*app.db, [&](db::Connection& conn) -> Status {
    auto user = find_user_by_email(conn, email);
    if (!user) return user.error();
    // Stays false for an unknown address or an empty token, so these get the same 403 as a wrong
    // or expired code. The outer test below is for a database error, the dereferenced one for the
    // outcome.
    Result<bool> redeemed = false;
    if (*user && !token.empty()) redeemed = redeem_code(conn, (*user)->id, token);
    if (!redeemed) return redeemed.error();
    if (!*redeemed) {
      refusal = {403, "otp_expired", "Token has expired or is invalid"};
      return ok_status();
    }
    auto signed_in = find_user_by_id(conn, (*user)->id);  // with its new sign-in time
    if (!signed_in) return signed_in.error();
    // The session row comes first because both the refresh token and the session_id claim made by
    // session_for refer to it.
    auto session_id = start_session(conn, (*user)->id);
    if (!session_id) return session_id.error();
    auto made = session_for(app, conn, **signed_in, *session_id, ttl);
    if (!made) return made.error();
    session = std::move(*made);
    return ok_status();
  });
  if (!done || refusal) return answer(res, done, refusal);
  send_json(res, 200, session);
}

// Exchanges a refresh token for a new access token and a new refresh token within the same
// session.
void token(App& app, const httplib::Request& req, httplib::Response& res) {
  std::string grant;
  for (const auto& [k, v] : query_params(req))
    if (k == "grant_type") grant = v;
  if (grant != "refresh_token") return send_auth_error(res, 400, "validation_failed", "Unsupported grant type");
  auto body = read_json(req.body);
  if (!body || !body->is_object())
    return send_auth_error(res, 400, "bad_json", bad_json_message("Could not parse request body as JSON", body));
  std::string refresh = json_text(*body, "refresh_token");
  int ttl = configured(app, app.config.jwt_ttl_seconds);
  Json session;
  Refusal refusal;
  Status done = in_auth_transaction(*app.db, [&](db::Connection& conn) -> Status {
    auto rotation = rotate_refresh_token(conn, refresh);
    if (!rotation) return rotation.error();
    // A token that was spent earlier is told apart from one that is unknown, and is refused before
    // any user is looked up.
    if (rotation->outcome == Rotation::Outcome::AlreadyUsed) {
      refusal = {400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"};
      return ok_status();
    }
    // An unknown token leaves session_id empty. The lookup then finds no user, and the test below
    // gives the same refusal as for a session whose user is gone.
    auto user_id = session_user(conn, rotation->session_id);
    if (!user_id) return user_id.error();
    Result<std::optional<User>> user = std::optional<User>();
    if (*user_id) user = find_user_by_id(conn, **user_id);
    if (!user) return user.error();
    if (rotation->outcome == Rotation::Outcome::NotFound || !*user) {
      refusal = {400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"};
      return ok_status();
    }
    auto made = session_for(app, conn, **user, rotation->session_id, ttl);
    if (!made) return made.error();
    session = std::move(*made);
    session["refresh_token"] = rotation->token;
    return ok_status();
  });
  if (!done || refusal) return answer(res, done, refusal);
  send_json(res, 200, session);
}

// The signed-in caller of /user and /logout, or the refusal to answer.
Refusal check_session_caller(const httplib::Request& req, App& app, Caller& caller) {
  // A missing token gives 401, while one that is present but not accepted gives 403. The caller
  // argument is filled only on success.
  std::string tok = bearer_token(req);
  if (tok.empty()) return {401, "no_authorization", "This endpoint requires a valid Bearer token"};
  TokenCheck check = read_token(app, tok);
  if (!check.ok)
    return {403, "bad_jwt",
            check.expired
                ? "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired"
                : "invalid JWT: unable to parse or verify signature, " + check.reason};
  // read_token also accepts the anon key as a bearer token, but these endpoints need a user.
  if (!check.caller.is_user()) return {403, "bad_jwt", "invalid claim: missing sub claim"};
  caller = check.caller;
  return {};
}

// The caller's user, when it exists and its session is still active.
Result<std::optional<User>> session_caller_user(db::Connection& conn, const Caller& caller, Refusal& refusal) {
  // Each path that returns an empty user without an error also sets refusal. Callers rely on this
  // when they dereference the user after checking both.
  auto user = find_user_by_id(conn, caller.user_id);
  if (!user) return user.error();
  if (!*user) {
    refusal = {403, "user_not_found", "User from sub claim in JWT does not exist"};
    return user;
  }
  // A signature and expiry time cannot show that a session was ended meanwhile, so its row is
  // looked up. After a logout, a token still within its lifetime is refused here.
  if (!caller.session_id.empty()) {
    auto active = session_user(conn, caller.session_id);
    if (!active) return active.error();
    if (!*active) {
      refusal = {403, "session_not_found", "Session from session_id claim in JWT does not exist"};
      return std::optional<User>();
    }
  }
  return user;
}

void get_user(App& app, const httplib::Request& req, httplib::Response& res) {
  Caller caller;
  if (Refusal refused = check_session_caller(req, app, caller)) return answer(res, ok_status(), refused);
  std::optional<User> found;
  Refusal refusal;
  Status done = in_auth_transaction(*app.db, [&](db::Connection& conn) -> Status {
    auto user = session_caller_user(conn, caller, refusal);
    if (!user) return user.error();
    found = std::move(*user);
    return ok_status();
  });
  // Past this check found holds a user, since an empty one comes with a refusal.
  if (!done || refusal) return answer(res, done, refusal);
  send_json(res, 200, user_json(*found));
}

// Ends sessions by scope: local ends the caller's own, others ends all of the user's but that one,
// and global, the default, ends them all.
void logout(App& app, const httplib::Request& req, httplib::Response& res) {
  std::string scope = "global";
  for (const auto& [k, v] : query_params(req))
    if (k == "scope") scope = v;
  if (scope != "global" && scope != "local" && scope != "others")
    return send_auth_error(res, 400, "validation_failed", "Unsupported logout scope");
  Caller caller;
  if (Refusal refused = check_session_caller(req, app, caller)) return answer(res, ok_status(), refused);
  Refusal refusal;
  Status done = in_auth_transaction(*app.db, [&](db::Connection& conn) -> Status {
    auto user = session_caller_user(conn, caller, refusal);
    if (!user) return user.error();
    // The refusal is already set, so returning ok lets it be answered and leaves the sessions
    // untouched.
    if (!*user) return ok_status();
    if (scope == "local") return end_session(conn, caller.session_id);
    if (scope == "others") return end_user_sessions(conn, (*user)->id, caller.session_id);
    return end_user_sessions(conn, (*user)->id);
  });
  if (!done || refusal) return answer(res, done, refusal);
  res.status = 204;
}

}  // namespace

// Opens the session row, then builds its tokens, as verify does after a redeemed code. Both writes
// go through conn, so the caller decides the transaction they belong to.
Result<Json> issue_session(App& app, db::Connection& conn, const User& user, int ttl_seconds) {
  auto session_id = start_session(conn, user.id);
  if (!session_id) return session_id.error();
  return session_for(app, conn, user, *session_id, ttl_seconds);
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
  // Separates a known path with the wrong method from an unknown path: DELETE on /user gives 405,
  // while /users gives 404, as paths must match exactly.
  bool path_known = false;
  // HEAD is routed as GET, so HEAD on /user reaches get_user.
  std::string method = req.method == "HEAD" ? "GET" : req.method;
  for (const auto& r : routes) {
    if (path != r.path) continue;
    path_known = true;
    if (method == r.method) return r.fn(app, req, res);
  }
  // These two paths share one fixed answer, whatever the method.
  if (path == "/health" || path == "/settings") {
    return send_json(
        res, 200,
        Json{{"name", "GoTrue"}, {"version", "standin"}, {"external", {{"email", true}}}, {"disable_signup", false}});
  }
  if (path_known) return send_auth_error(res, 405, "method_not_allowed", "Method Not Allowed");
  send_auth_error(res, 404, "not_found", "Not Found");
}

}  // namespace standin
