/*
 * Answers reads and writes on one relation in the PostgREST manner. The query string and the
 * headers are parsed first, sql_builder turns the request into statements, run executes them as
 * the caller, and send_rows shapes the JSON answer. Reads and writes share run and send_rows but
 * differ in when a singular request is checked: a write inside its transaction, a read after it.
 * Every statement of a write is built before the first one runs, so a bad element late in a body
 * never reaches the database.
 */
#include <algorithm>

#include "http/exchange.h"
#include "rest/caller_transaction.h"
#include "rest/rest_router.h"
#include "rest/sql_builder.h"

namespace standin {
namespace {

struct Preferences {
  // Whatever text follows "return=" is kept as it came. write only tests for "representation", so
  // any other value means an answer without rows.
  std::string returning = "minimal";  // minimal | representation | headers-only
  bool singular = false;              // Accept: application/vnd.pgrst.object+json
};

// Prefer may come as several headers, each a comma-separated list; the last return= item wins.
// "return=minimal, return=representation" therefore yields representation.
Preferences read_preferences(const httplib::Request& req) {
  Preferences p;
  size_t n = req.get_header_value_count("Prefer");
  for (size_t i = 0; i < n; ++i) {
    std::string all = req.get_header_value("Prefer", i);
    size_t start = 0;
    // The bound includes size() because a trailing comma leaves start there, where substr still
    // gives a valid empty item.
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
  // front() needs a row, so callers must have established that there is exactly one before asking
  // for the singular form.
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

// Runs the statements in one transaction as the caller and gathers their rows; a singular
// request that does not come to exactly one row is rolled back.
Result<std::vector<Json>> run(App& app, const Caller& caller, const std::vector<Statement>& statements, bool singular) {
  // A lone statement with no row count to enforce needs no callback. An empty list, from a POST of
  // [], takes the longer path and yields no rows.
  if (statements.size() == 1 && !singular) {
    auto result = run_as_caller(app, caller, statements.front());
    if (!result) return result.error();
    return json_rows(*result);
  }
  std::vector<Json> rows;
  // An error returned from this callback ends the whole batch, so objects posted together are
  // inserted together or not at all.
  Status done = as_caller(app, caller, [&](db::Connection& conn) -> Status {
    for (const auto& statement : statements) {
      auto result = conn.query(statement.sql, statement.params);
      if (!result) return result.error();
      for (auto& row : json_rows(*result)) rows.push_back(std::move(row));
    }
    // The count has to be tested in here, while returning an error can still undo the writes.
    if (singular && rows.size() != 1) return singular_error(rows.size());
    return ok_status();
  });
  if (!done) return done.error();
  return rows;
}

void read(App& app, const RelationInfo& relation, const Caller& caller, const Query& query, const Preferences& prefs,
          const httplib::Request& req, httplib::Response& res) {
  auto statement = build_select(app.schema, relation, query);
  if (!statement) return send_postgrest_error(res, statement.error());
  // A read changes nothing: its count is checked after the commit.
  auto rows = run(app, caller, {*statement}, false);
  if (!rows) return send_postgrest_error(res, rows.error());
  if (prefs.singular && rows->size() != 1) return send_postgrest_error(res, singular_error(rows->size()));
  send_rows(res, 200, *rows, prefs.singular);
  // Cleared last, so a HEAD answer keeps the status and Content-Range that send_rows worked out
  // for the same GET.
  if (req.method == "HEAD") res.body.clear();
}

Result<std::vector<Statement>> write_statements(App& app, const RelationInfo& relation, const std::string& method,
                                                const Json& body, const Query& query) {
  if (method == "DELETE") {
    auto statement = build_delete(app.schema, relation, query);
    if (!statement) return statement.error();
    return std::vector<Statement>{*statement};
  }
  if (method == "PATCH") {
    auto statement = build_update(app.schema, relation, body, query);
    if (!statement) return statement.error();
    return std::vector<Statement>{*statement};
  }
  if (!body.is_object() && !body.is_array()) return make_error(400, "PGRST102", "Empty or invalid json");
  std::vector<Statement> statements;
  // A single object is wrapped in an array so both body shapes share the loop: one object gives
  // one insert, an array of three gives three.
  for (const auto& object : body.is_array() ? body : Json::array({body})) {
    if (!object.is_object()) return make_error(400, "PGRST102", "Empty or invalid json");
    auto statement = build_insert(app.schema, relation, object, query.columns, query);
    if (!statement) return statement.error();
    statements.push_back(std::move(*statement));
  }
  return statements;
}

void write(App& app, const RelationInfo& relation, const Caller& caller, const Query& query, const Preferences& prefs,
           const httplib::Request& req, httplib::Response& res) {
  const std::string& method = req.method;
  Json body;
  if (method != "DELETE") {
    auto parsed = read_json(req.body);
    if (!parsed)
      return send_postgrest_error(res, make_error(400, "PGRST102", "Empty or invalid json", bad_json_reason(parsed)));
    body = std::move(*parsed);
  }
  // Without a filter, PATCH or DELETE would reach every row open to the caller, so it is refused
  // before any SQL is built. POST has no rows to match and is exempt.
  if (method != "POST" && !query.has_filters())
    return send_postgrest_error(
        res,
        make_error(400, "21000", (method == "PATCH" ? "UPDATE" : "DELETE") + std::string(" requires a WHERE clause")));
  auto statements = write_statements(app, relation, method, body, query);
  if (!statements) return send_postgrest_error(res, statements.error());
  auto rows = run(app, caller, *statements, prefs.singular);
  if (!rows) return send_postgrest_error(res, rows.error());

  // Tested only after run, so the write has taken effect and a singular mismatch has already been
  // reported even when no rows are sent back.
  if (prefs.returning != "representation") {
    res.status = method == "POST" ? 201 : 204;
    return;
  }
  send_rows(res, method == "POST" ? 201 : 200, *rows, prefs.singular);
}

}  // namespace

void handle_table(App& app, const RelationInfo& relation, const Caller& caller, const httplib::Request& req,
                  httplib::Response& res) {
  // Parsed ahead of the method dispatch, so a bad query string is reported even for a method that
  // is not supported.
  auto query = parse_query(query_params(req));
  if (!query) return send_postgrest_error(res, query.error());
  Preferences prefs = read_preferences(req);
  const std::string& m = req.method;
  if (m == "GET" || m == "HEAD") return read(app, relation, caller, *query, prefs, req, res);
  if (m == "POST" || m == "PATCH" || m == "DELETE") return write(app, relation, caller, *query, prefs, req, res);
  send_postgrest_error(res, make_error(405, "PGRST117", "Unsupported HTTP method: " + m));
}

}  // namespace standin
