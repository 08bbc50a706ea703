#pragma once
// Statements run as the caller of a request: its role (anon or authenticated) and its verified
// claims for the transaction, so that the database's privileges and row rules decide. Errors
// come back as PostgREST reports them.
#include <functional>

#include "core/app.h"
#include "core/caller.h"
#include "db/connection.h"

namespace standin {

// The HTTP status PostgREST gives a database error (by its SQLSTATE); 42501 is 401 for an
// anonymous caller and 403 for a signed-in one. Errors that carry a status keep it.
Error as_postgrest_error(Error error, bool anonymous);

// One statement, in one round trip.
Result<db::Rows> run_as_caller(App& app, const Caller& caller, const db::Statement& statement);

// Several statements, or work that decides between them.
Status as_caller(App& app, const Caller& caller, const std::function<Status(db::Connection&)>& work);

// Each row's first column, a JSON text, parsed.
std::vector<Json> json_rows(const db::Rows& rows);

}  // namespace standin
