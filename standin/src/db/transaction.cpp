/*
 * Runs SQL on a pooled connection under one role and one set of claims, both set for the current
 * transaction only. run_statement sends the opening statements, the caller's statement and the
 * commit as a single pipeline. in_transaction sends the opening first, then lets a callback use
 * the same connection before it commits or rolls back.
 */
#include "db/transaction.h"

namespace standin::db {

const char* role_name(Role role) {
  switch (role) {
    case Role::Anon: return "anon";
    case Role::Authenticated: return "authenticated";
    case Role::Service: return "service_role";
    case Role::AuthAdmin: return "supabase_auth_admin";
  }
  return "anon";
}

namespace {

std::vector<Statement> begin_as(Role role, const std::string& claims) {
  return {{"begin", {}},
          {"select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)",
           {std::string(role_name(role)), claims}}};
}

}  // namespace

Result<Rows> run_statement(Pool& pool, Role role, const std::string& claims, const Statement& statement) {
  auto lease = pool.acquire();
  if (!lease) return lease.error();
  Connection& conn = **lease;
  std::vector<Statement> statements = begin_as(role, claims);
  statements.push_back(statement);
  statements.push_back({"commit", {}});
  auto answers = conn.pipeline(statements);
  if (!answers) {
    // Without this the connection would leave here still inside the failed transaction. The caller
    // gets the statement's own error, however the rollback ends.
    if (conn.healthy() && conn.in_failed_transaction()) (void)conn.run_script("rollback");
    return answers.error();
  }
  // Answers follow the order sent: 0 is begin, 1 the set_config, 2 the caller's statement, 3
  // commit.
  return std::move((*answers)[2]);
}

Status in_transaction(Pool& pool, Role role, const std::string& claims,
                      const std::function<Status(Connection&)>& work) {
  auto lease = pool.acquire();
  if (!lease) return lease.error();
  Connection& conn = **lease;
  auto begun = conn.pipeline(begin_as(role, claims));
  Status done = begun ? work(conn) : Status(begun.error());
  if (done) {
    if (auto committed = conn.run_script("commit"); !committed) return committed;
    return done;
  }
  if (conn.healthy()) (void)conn.run_script("rollback");
  return done;
}

}  // namespace standin::db
