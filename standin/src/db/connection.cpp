#include "db/connection.h"

#include <memory>

namespace standin::db {
namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultHandle = std::unique_ptr<PGresult, ResultDeleter>;

std::string field(const PGresult* result, int code) {
  const char* value = result ? PQresultErrorField(result, code) : nullptr;
  return value ? value : "";
}

}  // namespace

Error database_error(const PGresult* result, PGconn* conn) {
  std::string code = field(result, PG_DIAG_SQLSTATE);
  std::string message = field(result, PG_DIAG_MESSAGE_PRIMARY);
  if (message.empty() && conn) {
    message = PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  }
  // A lost connection has no SQLSTATE: report it as PostgREST reports a connection failure.
  if (code.empty()) code = "08006";
  return make_error(0, code, message, field(result, PG_DIAG_MESSAGE_DETAIL), field(result, PG_DIAG_MESSAGE_HINT));
}

Result<Connection> Connection::open(const std::string& socket_dir, const std::string& user) {
  const char* keys[] = {"host", "dbname", "user", "client_encoding", "application_name", nullptr};
  const char* values[] = {socket_dir.c_str(), "postgres", user.c_str(), "UTF8", "standin", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (conn) PQfinish(conn);
    return make_error(503, "08001", "cannot connect to the account database: " + message);
  }
  return Connection(conn);
}

Connection::Connection(Connection&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }

Connection& Connection::operator=(Connection&& other) noexcept {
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

bool Connection::healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

Result<Rows> Connection::query(const std::string& sql, const Params& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  ResultHandle result(
      PQexecParams(conn_, sql.c_str(), int(params.size()), nullptr, values.data(), nullptr, nullptr, 0));
  ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) return database_error(result.get(), conn_);
  Rows rows;
  int columns = PQnfields(result.get());
  for (int c = 0; c < columns; ++c) rows.columns.emplace_back(PQfname(result.get(), c));
  int count = PQntuples(result.get());
  rows.values.resize(size_t(count));
  for (int r = 0; r < count; ++r) {
    auto& row = rows.values[size_t(r)];
    row.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(result.get(), r, c))
        row.emplace_back(std::nullopt);
      else
        row.emplace_back(std::string(PQgetvalue(result.get(), r, c), size_t(PQgetlength(result.get(), r, c))));
    }
  }
  const char* tuples = PQcmdTuples(result.get());
  rows.affected = tuples && *tuples ? std::stoll(tuples) : 0;
  return rows;
}

Status Connection::run_script(const std::string& sql) {
  ResultHandle result(PQexec(conn_, sql.c_str()));
  ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
    return database_error(result.get(), conn_);
  return ok_status();
}

}  // namespace standin::db
