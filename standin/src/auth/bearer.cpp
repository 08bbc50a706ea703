/*
 * Checks the two credentials of a request, the project's public key and the bearer token.
 * check_apikey answers 401 itself on failure, so its caller only has to stop. bearer_token
 * extracts the token text without judging it. read_token verifies that text and turns its claims
 * into a caller, reporting failure in its result and leaving the response to others.
 */
#include "auth/bearer.h"

#include "auth/jwt.h"
#include "http/exchange.h"
#include "util/time.h"

namespace standin {

bool check_apikey(const App& app, const httplib::Request& req, httplib::Response& res) {
  std::string key = req.get_header_value("apikey");
  // The query is read only when the header is absent or empty, and of repeated apikey parameters
  // the last one counts.
  if (key.empty()) {
    for (const auto& [k, v] : query_params(req))
      if (k == "apikey") key = v;
  }
  if (key.empty()) {
    send_json(res, 401,
              Json{{"message", "No API key found in request"},
                   {"hint", "No `apikey` request header or url param was found."}});
    return false;
  }
  if (key != app.config.anon_key) {
    send_json(
        res, 401,
        Json{{"message", "Invalid API key"}, {"hint", "Double check your Supabase `anon` or `service_role` API key."}});
    return false;
  }
  return true;
}

std::string bearer_token(const httplib::Request& req) {
  std::string h = req.get_header_value("Authorization");
  // The prefix is 7 characters long, so "Bearer abc" yields "abc" and "Bearer " alone yields an
  // empty string.
  if (h.size() > 7 && (h.rfind("Bearer ", 0) == 0 || h.rfind("bearer ", 0) == 0)) return h.substr(7);
  return {};
}

TokenCheck read_token(const App& app, const std::string& token) {
  TokenCheck out;
  JwtCheck check = verify_jwt(token, app.config.jwt_secret, now_s());
  if (check.fault != JwtFault::None) {
    out.expired = check.fault == JwtFault::Expired;
    out.reason = check.reason;
    return out;
  }
  std::string role = json_text(check.claims, "role");
  // An anon token is accepted but names no user, so only its claims are passed on.
  if (role == "anon") {
    out.ok = true;
    out.caller.claims = check.claims.dump();
    return out;
  }
  if (role != "authenticated" || json_text(check.claims, "sub").empty()) {
    out.reason = "JWT role is not allowed";
    return out;
  }
  out.ok = true;
  out.caller.role = role;
  out.caller.user_id = json_text(check.claims, "sub");
  out.caller.email = json_text(check.claims, "email");
  out.caller.session_id = json_text(check.claims, "session_id");
  out.caller.claims = check.claims.dump();
  return out;
}

}  // namespace standin
