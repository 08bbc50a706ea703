/*
 * Runs database work under the caller's role and claims and turns failures into HTTP errors.
 * run_as_caller takes one statement and as_caller a callback that runs in a transaction; both send
 * errors through as_postgrest_error. json_rows turns the rows of a result into JSON values.
 */
#include "rest/caller_transaction.h"

#include "db/transaction.h"

namespace standin {
namespace {

// Exact codes must be tested before two-character classes: 25006 gives 405 although class 25 gives
// 500, and P0001 gives 400 although class P0 gives 500. A code that fits nothing gives 400.
int status_for(const std::string& code, bool anonymous) {
  auto starts = [&](const char* prefix) { return code.rfind(prefix, 0) == 0; };
  if (code == "42501") return anonymous ? 401 : 403;
  if (code == "23503" || code == "23505") return 409;
  if (code == "25006") return 405;
  if (code == "42883" || code == "42P01") return 404;
  if (code == "P0001") return 400;
  if (starts("08") || starts("53")) return 503;
  if (starts("0L") || starts("0P") || starts("28")) return 403;
  if (starts("54")) return 413;
  for (const char* server_side : {"09", "25", "2D", "38", "39", "3B", "40", "55", "57", "58", "F0", "HV", "P0", "XX"})
    if (starts(server_side)) return 500;
  if (code == "42P17") return 500;
  return 400;
}

db::Role role_of(const Caller& caller) { return caller.is_user() ? db::Role::Authenticated : db::Role::Anon; }

}  // namespace

Error as_postgrest_error(Error error, bool anonymous) {
  // Status 0 means that none was set; an error that already carries one keeps it.
  if (error.status == 0) error.status = status_for(error.code, anonymous);
  return error;
}

Result<db::Rows> run_as_caller(App& app, const Caller& caller, const db::Statement& statement) {
  auto rows = db::run_statement(*app.db, role_of(caller), caller.claims, statement);
  if (!rows) return as_postgrest_error(rows.error(), !caller.is_user());
  return rows;
}

Status as_caller(App& app, const Caller& caller, const std::function<Status(db::Connection&)>& work) {
  Status done = db::in_transaction(*app.db, role_of(caller), caller.claims, work);
  if (!done) return as_postgrest_error(done.error(), !caller.is_user());
  return done;
}

std::vector<Json> json_rows(const db::Rows& rows) {
  std::vector<Json> out;
  out.reserve(rows.values.size());
  for (const auto& row : rows.values) {
    // Only the first column is read. An empty row, an SQL null or unreadable JSON becomes null, so
    // the output has one item per row.
    auto parsed = row.empty() || !row[0] ? std::optional<Json>(Json(nullptr)) : parse_json(*row[0]);
    out.push_back(parsed ? std::move(*parsed) : Json(nullptr));
  }
  return out;
}

}  // namespace standin
