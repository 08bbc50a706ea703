#include <algorithm>

#include "http/exchange.h"
#include "rest/filter.h"
#include "rest/mutations.h"
#include "rest/rest_router.h"
#include "rest/select_engine.h"
#include "util/time.h"

namespace standin {
namespace {

struct Preferences {
  std::string returning = "minimal";  // minimal | representation | headers-only
  bool singular = false;              // Accept: application/vnd.pgrst.object+json
};

Preferences read_preferences(const httplib::Request& req) {
  Preferences p;
  size_t n = req.get_header_value_count("Prefer");
  for (size_t i = 0; i < n; ++i) {
    std::string all = req.get_header_value("Prefer", i);
    size_t start = 0;
    while (start <= all.size()) {
      size_t comma = all.find(',', start);
      std::string item = all.substr(start, comma == std::string::npos ? comma : comma - start);
      item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
      if (item.rfind("return=", 0) == 0) p.returning = item.substr(7);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  p.singular = req.get_header_value("Accept").find("application/vnd.pgrst.object+json") != std::string::npos;
  return p;
}

Error singular_error(size_t count) {
  return make_error(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                    "The result contains " + std::to_string(count) + " rows");
}

void send_rows(httplib::Response& res, int status, const std::vector<Json>& rows, bool singular) {
  res.set_header("Content-Range", rows.empty() ? "*/*" : "0-" + std::to_string(rows.size() - 1) + "/*");
  if (singular) {
    res.status = status;
    res.set_content(to_wire(rows.front()), "application/vnd.pgrst.object+json; charset=utf-8");
    return;
  }
  Json list = Json::array();
  for (const auto& r : rows) list.push_back(r);
  res.status = status;
  res.set_content(to_wire(list), "application/json; charset=utf-8");
}

void read(App& app, const TableDef& table, const Caller& caller, const Query& query, const Preferences& prefs,
          const httplib::Request& req, httplib::Response& res) {
  std::lock_guard lock(app.mu);
  auto rows = run_select(ReadScope{app.db, caller}, table, query);
  if (!rows) return send_postgrest_error(res, rows.error());
  if (prefs.singular && rows->size() != 1) return send_postgrest_error(res, singular_error(rows->size()));
  send_rows(res, 200, *rows, prefs.singular);
  if (req.method == "HEAD") res.body.clear();
}

void write(App& app, const TableDef& table, const Caller& caller, const Query& query, const Preferences& prefs,
           const httplib::Request& req, httplib::Response& res) {
  const std::string& method = req.method;
  std::optional<Json> body;
  if (method != "DELETE") {
    auto parsed = read_json(req.body);
    if (!parsed)
      return send_postgrest_error(res, make_error(400, "PGRST102", "Empty or invalid json", bad_json_reason(parsed)));
    body = std::move(*parsed);
  }
  if (method != "POST" && !query.has_filters())
    return send_postgrest_error(
        res,
        make_error(400, "21000", (method == "PATCH" ? "UPDATE" : "DELETE") + std::string(" requires a WHERE clause")));
  auto where = compile_filter(table, query.where);
  if (!where) return send_postgrest_error(res, where.error());
  if (auto s = check_select(table, query.select); !s) return send_postgrest_error(res, s.error());

  std::lock_guard lock(app.mu);
  // Work on a copy: a failed or refused write must leave no trace, as a rolled-back
  // transaction does.
  Database work = app.db;
  WriteScope scope{work, caller, now_us(), true};
  Result<std::vector<Json>> changed = method == "POST"    ? insert_rows(scope, table, *body, query.columns)
                                      : method == "PATCH" ? update_rows(scope, table, *where, *body)
                                                          : delete_rows(scope, table, *where);
  if (!changed) return send_postgrest_error(res, changed.error());
  if (prefs.singular && changed->size() != 1) return send_postgrest_error(res, singular_error(changed->size()));
  app.db = std::move(work);

  int status = method == "POST" ? 201 : 200;
  if (prefs.returning != "representation") {
    res.status = method == "POST" ? 201 : 204;
    return;
  }
  std::vector<Json> projected = *changed;
  sort_rows(table, query.order, projected);
  ReadScope read_scope{app.db, caller};
  for (auto& row : projected) row = project_row(read_scope, table, row, query.select);
  send_rows(res, status, projected, prefs.singular);
}

}  // namespace

void handle_table(App& app, const TableDef& table, const Caller& caller, const httplib::Request& req,
                  httplib::Response& res) {
  auto query = parse_query(query_params(req));
  if (!query) return send_postgrest_error(res, query.error());
  Preferences prefs = read_preferences(req);
  const std::string& m = req.method;
  if (m == "GET" || m == "HEAD") return read(app, table, caller, *query, prefs, req, res);
  if (m == "POST" || m == "PATCH" || m == "DELETE") return write(app, table, caller, *query, prefs, req, res);
  send_postgrest_error(res, make_error(405, "PGRST117", "Unsupported HTTP method: " + m));
}

}  // namespace standin
