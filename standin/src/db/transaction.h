#pragma once
// Work done in one transaction as one role, with the caller's verified claims set for the
// transaction, so that the database itself applies its privileges and row rules to every
// statement: `select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)`.
#include <functional>
#include <string>

#include "db/connection.h"
#include "db/pool.h"

namespace standin::db {

// The roles the stand-in acts as. Requests act as anon or authenticated, chosen from their
// verified token; the service's own writes (seeding, salts, reset) as service_role; the sign-in
// service as its own role.
enum class Role { Anon, Authenticated, Service, AuthAdmin };

const char* role_name(Role role);

// One statement in a transaction of its own: BEGIN, the role and claims, the statement and COMMIT
// go out together, in one round trip.
Result<Rows> run_statement(Pool& pool, Role role, const std::string& claims, const Statement& statement);

// Runs `work` inside BEGIN ... COMMIT; an error from `work` (or a failed commit) rolls back.
Status in_transaction(Pool& pool, Role role, const std::string& claims, const std::function<Status(Connection&)>& work);

}  // namespace standin::db
