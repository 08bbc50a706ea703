/*
 * Picks a handler by name from a fixed table, after the checks common to all functions. Their
 * order decides which error a caller sees first: unknown name 404, missing or bad token 401, wrong
 * method 405, bad body 400. A handler therefore runs only with a checked caller and a JSON object.
 */
#include "functions/functions_router.h"

#include "auth/bearer.h"
#include "http/exchange.h"

namespace standin {

void handle_functions(App& app, const std::string& name, const httplib::Request& req, httplib::Response& res) {
  using Fn = void (*)(App&, const Caller&, const Json&, httplib::Response&);
  static const std::pair<const char*, Fn> table[] = {
      {"fetch-app-config", fetch_app_config},
      {"convert-currencies", convert_currencies},
      {"collapse-countries", collapse_countries},
      {"collapse-continents", collapse_continents},
      {"send-share-notification", send_share_notification},
      {"kevra-fetch", kevra_fetch},
  };
  Fn fn = nullptr;
  for (const auto& [n, f] : table)
    if (name == n) fn = f;
  if (!fn) return send_json(res, 404, Json{{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});

  // The gateway verifies the JWT before any function runs.
  std::string token = bearer_token(req);
  if (token.empty()) return send_json(res, 401, Json{{"code", 401}, {"message", "Missing authorization header"}});
  TokenCheck check = read_token(app, token);
  if (!check.ok) return send_json(res, 401, Json{{"code", 401}, {"message", "Invalid JWT"}});

  if (req.method != "POST") return send_function_error(res, 405, "Method not allowed");
  // An empty body counts as {}, so it reaches the function as an object without fields; valid JSON
  // of another kind, such as [1], is refused.
  auto body = read_json(req.body.empty() ? "{}" : req.body);
  if (!body || !body->is_object()) return send_function_error(res, 400, bad_json_message("Invalid JSON body", body));
  fn(app, check.caller, *body, res);
}

}  // namespace standin
