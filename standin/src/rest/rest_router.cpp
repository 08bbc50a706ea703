/*
 * Takes a request through the checks that come before the database: schema headers, then the
 * bearer token, then the path. An empty path answers with the list of relation names, a path under
 * rpc/ goes to handle_rpc, and another path must name a relation in app.schema before handle_table
 * gets it. The first check that fails sends its error and ends the request.
 */
#include "rest/rest_router.h"

#include "auth/bearer.h"
#include "http/exchange.h"

namespace standin {

void handle_rest(App& app, const std::string& raw_path, const httplib::Request& req, httplib::Response& res) {
  std::string path = raw_path;
  while (!path.empty() && path.back() == '/') path.pop_back();

  for (const char* header : {"Accept-Profile", "Content-Profile"}) {
    std::string profile = req.get_header_value(header);
    if (!profile.empty() && profile != "public")
      return send_postgrest_error(res, make_error(406, "PGRST106", "The schema must be one of the following: public"));
  }

  // Without a token the Caller keeps its default state; a token that fails the check ends in 401
  // instead of falling back to it.
  Caller caller;
  std::string token = bearer_token(req);
  if (!token.empty()) {
    TokenCheck check = read_token(app, token);
    if (!check.ok) {
      res.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\", error_description=\"" + check.reason + "\"");
      return send_postgrest_error(res, make_error(401, "PGRST301", check.reason));
    }
    caller = check.caller;
  }

  if (path.empty()) {
    if (req.method != "GET" && req.method != "HEAD")
      return send_postgrest_error(res, make_error(405, "PGRST117", "Unsupported HTTP method: " + req.method));
    Json tables = Json::array();
    for (const auto& r : app.schema.relations) tables.push_back(r.name);
    return send_json(res, 200, Json{{"schema", "public"}, {"tables", tables}});
  }
  if (path.rfind("rpc/", 0) == 0) return handle_rpc(app, path.substr(4), caller, req, res);

  const RelationInfo* relation = app.schema.relation(path);
  if (!relation)
    return send_postgrest_error(
        res, make_error(404, "PGRST205", "Could not find the table 'public." + path + "' in the schema cache"));
  handle_table(app, *relation, caller, req, res);
}

}  // namespace standin
