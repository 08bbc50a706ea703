#pragma once
// The SQL a new cluster gets: the hosted platform's part (roles, sign-in schema), then the
// project's migrations, each recorded as Supabase's tooling records them, so a kept database
// receives only the migrations it has not had.
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace standin::db {

// Changes whenever the SQL (or the PostgreSQL installation) changes: names prepared clusters.
std::string schema_fingerprint();

// On a connection of the bootstrap superuser.
Status apply_platform(Connection& admin);
Status apply_pending_migrations(Connection& admin);

}  // namespace standin::db
