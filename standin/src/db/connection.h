#pragma once
// One libpq connection. Statements go out with bound parameters only: no value is ever spliced
// into SQL text. Results come back as text.
#include <libpq-fe.h>

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace standin::db {

using Param = std::optional<std::string>;  // nullopt binds NULL
using Params = std::vector<Param>;

struct Statement {
  std::string sql;
  Params params;
};

struct Rows {
  std::vector<std::string> columns;
  std::vector<std::vector<Param>> values;  // rows of columns; nullopt is NULL
  long long affected = 0;                  // rows changed by an INSERT, UPDATE or DELETE
  const Param& at(size_t row, size_t column) const { return values.at(row).at(column); }
  std::string text(size_t row, size_t column) const { return at(row, column).value_or(""); }
  bool empty() const { return values.empty(); }
};

// A database error as the server reports it: code is the SQLSTATE, message, details and hint
// its fields. Its status is 0 until the caller maps it to HTTP.
Error database_error(const PGresult* result, PGconn* conn);

class Connection {
 public:
  // Over the Unix socket in `socket_dir`, to the database "postgres", as `user`.
  static Result<Connection> open(const std::string& socket_dir, const std::string& user);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // One statement with parameters $1..$n, all sent as untyped text: the server infers their
  // types from where they stand.
  Result<Rows> query(const std::string& sql, const Params& params = {});
  // Several statements sent together and answered together (one round trip), each with its
  // own parameters. The first failure is the result; the statements after it are skipped.
  Result<std::vector<Rows>> pipeline(const std::vector<Statement>& statements);
  // Several statements without parameters (migrations, transaction control).
  Status run_script(const std::string& sql);
  // Inside a transaction that a failed statement has spoilt.
  bool in_failed_transaction() const;
  bool healthy() const;

 private:
  explicit Connection(PGconn* conn) : conn_(conn) {}
  PGconn* conn_ = nullptr;
};

}  // namespace standin::db
