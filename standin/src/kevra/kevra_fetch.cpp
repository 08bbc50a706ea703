// "kevra-fetch": the one door to agency data. The client never holds a KEVRA key; this function
// decides whose data the caller may read and answers KEVRA's pages.
#include "functions/functions_router.h"
#include "http/exchange.h"
#include "kevra/access.h"
#include "kevra/pager.h"

namespace standin {

// Checks run from cheap to costly: a signed-in caller (401), a known resource and well-typed
// parameters (400), then access, and only after that is the dataset read. The resource test must
// stay ahead of the reads, because at() throws for a name the maps do not hold. A non-empty id
// answers with one record, anything else with a page.
void kevra_fetch(App& app, const Caller& caller, const Json& body, httplib::Response& res) {
  if (!caller.is_user()) return send_function_error(res, 401, "Unauthorized");
  std::string resource = json_text(body, "resource");
  if (!is_kevra_resource(resource)) return send_function_error(res, 400, "Unknown resource: " + resource);
  if (body.contains("userId") && !body["userId"].is_string())
    return send_function_error(res, 400, "userId must be a text");
  std::string owner = json_text(body, "userId");
  std::string app_id = json_text(body, "appId");

  // An id may arrive as text or as a whole number, so 42 and "42" ask for the same record. A null
  // or empty id leaves this text empty, and the request is then answered as a list.
  std::string id;
  if (body.contains("id")) {
    const Json& v = body["id"];
    if (v.is_string())
      id = v.get<std::string>();
    else if (v.is_number_integer())
      id = std::to_string(v.get<long long>());
    else if (!v.is_null())
      return send_function_error(res, 400, "id must be a text");
  }
  auto query = kevra_query_from_json(body.contains("query") ? body["query"] : Json());
  if (!query) return send_function_error(res, 400, query.error().message);

  auto access = check_kevra_access(app, caller, owner, app_id, resource);
  if (!access) return send_function_error(res, access.error().status, access.error().message);

  // The dataset is read-only once loaded: reads need no lock and run side by side.
  const auto& records = app.dataset.records.at(resource);
  const RecordIndex& index = app.dataset.index.at(resource);
  if (!id.empty()) {
    Json record = kevra_record(records, id, &index);
    if (record.is_null()) return send_function_error(res, 404, "Not Found");
    return send_json(res, 200, record);
  }
  PageOptions options;
  options.default_limit = app.config.kevra_default_limit;
  options.max_limit = app.config.kevra_max_limit;
  // The first base that is set wins: the configured one, then the KEVRA host, then the account
  // host. The KEVRA address can be empty because main skips a host whose port is negative.
  std::string base = !app.config.kevra_next_url_base.empty() ? app.config.kevra_next_url_base
                     : !app.kevra_url.empty()                ? app.kevra_url + "/v1"
                                                             : app.account_url + "/v1";
  options.list_url = base + "/" + resource;
  auto page = kevra_page(records, *query, options, &index);
  if (!page) return send_function_error(res, page.error().status, page.error().message);
  send_json(res, 200, *page);
}

}  // namespace standin
