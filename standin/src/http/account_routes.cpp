/*
 * Sends each request to the service its path prefix names, together with the remainder of the
 * path. Control paths branch off before the API key check; the account service's paths must pass
 * it, and unknown paths get a 404 without reaching it.
 */
#include "http/account_routes.h"

#include "auth/bearer.h"
#include "auth/gotrue.h"
#include "control/control_http.h"
#include "functions/functions_router.h"
#include "http/exchange.h"
#include "rest/rest_router.h"

namespace standin {
namespace {

// Writes `rest` only on a match. The REST remainder found by the first round of tests therefore
// survives the failed tries that follow it.
bool strip(const std::string& path, const std::string& prefix, std::string& rest) {
  if (path.rfind(prefix, 0) != 0) return false;
  rest = path.substr(prefix.size());
  return true;
}

}  // namespace

void route_account(App& app, const httplib::Request& req, httplib::Response& res) {
  std::string rest;
  if (strip(req.path, "/__standin/", rest)) return handle_control(app, rest, req, res);
  bool known = strip(req.path, "/auth/v1", rest) || strip(req.path, "/rest/v1/", rest) || req.path == "/rest/v1" ||
               strip(req.path, "/functions/v1/", rest);
  if (!known) return send_json(res, 404, Json{{"message", "no Route matched with those values"}});
  // The gateway refuses anything without one of the project's keys before any service sees it.
  if (!check_apikey(app, req, res)) return;
  if (strip(req.path, "/auth/v1", rest)) return handle_auth(app, rest, req, res);
  if (strip(req.path, "/functions/v1/", rest)) return handle_functions(app, rest, req, res);
  if (req.path == "/rest/v1") rest.clear();
  handle_rest(app, rest, req, res);
}

}  // namespace standin
