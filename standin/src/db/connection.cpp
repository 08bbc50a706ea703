/*
 * Wraps one libpq connection so that callers get Result values and copied text instead of C
 * handles. open() makes the connection; query(), pipeline() and run_script() then send SQL on it,
 * and their failures go through database_error(). Rows are copied out by read_rows() before the
 * PGresult is cleared, so nothing returned points into libpq memory. A Connection owns its PGconn,
 * and a null conn_ marks one that was moved from or given up.
 */
#include "db/connection.h"

#include <memory>

namespace standin::db {
namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultHandle = std::unique_ptr<PGresult, ResultDeleter>;

// libpq returns null for a field the server did not send; it becomes an empty string here, which
// Error reads as JSON null.
std::string field(const PGresult* result, int code) {
  const char* value = result ? PQresultErrorField(result, code) : nullptr;
  return value ? value : "";
}

}  // namespace

Error database_error(const PGresult* result, PGconn* conn) {
  std::string code = field(result, PG_DIAG_SQLSTATE);
  std::string message = field(result, PG_DIAG_MESSAGE_PRIMARY);
  // With no result, or one without a primary message, the text comes from the connection itself,
  // minus libpq's trailing newline.
  if (message.empty() && conn) {
    message = PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  }
  // A lost connection has no SQLSTATE: report it as PostgREST reports a connection failure.
  if (code.empty()) code = "08006";
  return make_error(0, code, message, field(result, PG_DIAG_MESSAGE_DETAIL), field(result, PG_DIAG_MESSAGE_HINT));
}

Result<Connection> Connection::open(const std::string& socket_dir, const std::string& user) {
  // The two arrays are matched by position and both end at the null, so a new setting needs an
  // entry in each.
  const char* keys[] = {"host", "dbname", "user", "client_encoding", "application_name", nullptr};
  const char* values[] = {socket_dir.c_str(), "postgres", user.c_str(), "UTF8", "standin", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    // The text belongs to conn and must be copied before PQfinish. A failed attempt still returns
    // an object that has to be freed.
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (conn) PQfinish(conn);
    return make_error(503, "08001", "cannot connect to the account database: " + message);
  }
  // Notices ("... already exists, skipping") are no news to anybody here.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  return Connection(conn);
}

// Clearing the source leaves one owner, so PQfinish runs once per connection.
Connection::Connection(Connection&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }

Connection& Connection::operator=(Connection&& other) noexcept {
  // Without this test, assigning an object to itself would close the connection it is meant to
  // keep.
  if (this != &other) {
    if (conn_) PQfinish(conn_);
    conn_ = other.conn_;
    other.conn_ = nullptr;
  }
  return *this;
}

Connection::~Connection() {
  if (conn_) PQfinish(conn_);
}

// Reads libpq's local state and sends nothing, so a server that has gone away shows only after an
// operation has failed.
bool Connection::healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

namespace {

// The pointers refer into params, which must outlive the call that uses them. A nullopt becomes a
// null pointer, which libpq binds as NULL, while an empty string stays an empty string.
std::vector<const char*> param_values(const Params& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  return values;
}

Rows read_rows(PGresult* result) {
  Rows rows;
  int columns = PQnfields(result);
  for (int c = 0; c < columns; ++c) rows.columns.emplace_back(PQfname(result, c));
  int count = PQntuples(result);
  rows.values.resize(size_t(count));
  for (int r = 0; r < count; ++r) {
    auto& row = rows.values[size_t(r)];
    row.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c) {
      // PQgetvalue gives an empty string for NULL too, so only this test tells the two apart.
      if (PQgetisnull(result, r, c))
        row.emplace_back(std::nullopt);
      else
        row.emplace_back(std::string(PQgetvalue(result, r, c), size_t(PQgetlength(result, r, c))));
    }
  }
  const char* tuples = PQcmdTuples(result);
  // The count arrives as text: "INSERT 0 3" yields "3". Commands without a count yield an empty
  // string, on which stoll would throw. A SELECT reports its number of rows here.
  rows.affected = tuples && *tuples ? std::stoll(tuples) : 0;
  return rows;
}

bool succeeded(const PGresult* result) {
  ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

}  // namespace

Result<Rows> Connection::query(const std::string& sql, const Params& params) {
  auto values = param_values(params);
  ResultHandle result(
      PQexecParams(conn_, sql.c_str(), int(params.size()), nullptr, values.data(), nullptr, nullptr, 0));
  if (!succeeded(result.get())) return database_error(result.get(), conn_);
  return read_rows(result.get());
}

// Each statement is sent whole before the server answers any, and only the last may answer
// much; so neither side's socket buffer fills while the other waits on it.
Result<std::vector<Rows>> Connection::pipeline(const std::vector<Statement>& statements) {
  if (!PQenterPipelineMode(conn_)) return database_error(nullptr, conn_);
  bool sent = true;
  for (const auto& statement : statements) {
    auto values = param_values(statement.params);
    // After the first failed send the rest are not attempted.
    sent = sent && PQsendQueryParams(conn_, statement.sql.c_str(), int(statement.params.size()), nullptr, values.data(),
                                     nullptr, nullptr, 0);
  }
  sent = sent && PQpipelineSync(conn_);
  std::vector<Rows> answers;
  std::optional<Error> failure;
  if (!sent) failure = database_error(nullptr, conn_);
  // One result and a null per statement, then the sync's own result.
  for (size_t i = 0; sent && i < statements.size(); ++i) {
    ResultHandle result(PQgetResult(conn_));
    if (!result) break;
    // If the second of three statements fails, the results are success, error, aborted: the error
    // is kept, the aborted one is passed over, and the first answer is dropped on return.
    if (!failure) {
      if (succeeded(result.get()))
        answers.push_back(read_rows(result.get()));
      else if (PQresultStatus(result.get()) != PGRES_PIPELINE_ABORTED)
        failure = database_error(result.get(), conn_);
    }
    while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);
  }
  // Leaving pipeline mode fails while results are pending, so everything up to the sync is read. A
  // null result also ends the loop.
  while (sent) {
    ResultHandle result(PQgetResult(conn_));
    if (!result || PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC) break;
  }
  if (!PQexitPipelineMode(conn_)) {
    // Out of step with the server: this connection is of no more use.
    PQfinish(conn_);
    // healthy() is now false, so Pool::give_back drops this connection instead of lending it
    // again.
    conn_ = nullptr;
    if (!failure) failure = make_error(0, "08006", "the account database's connection broke off");
  }
  if (failure) return *failure;
  return answers;
}

bool Connection::in_failed_transaction() const { return PQtransactionStatus(conn_) == PQTRANS_INERROR; }

// PQexec takes several statements in one string, stops at the first failure and returns the last
// result. Without its own begin and commit, the string runs as a single transaction. An empty
// script counts as success.
Status Connection::run_script(const std::string& sql) {
  ResultHandle result(PQexec(conn_, sql.c_str()));
  ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
    return database_error(result.get(), conn_);
  return ok_status();
}

}  // namespace standin::db
