/*
 * Brings the account database up at start and empties it on request. Opening has a fixed order,
 * server, migrations, schema cache, salts and then the connection pool, and the first failure
 * stops it. Resetting works through that pool, so it needs a successful open before it. Both add
 * the salts over an admin connection with the same helper.
 */
#include "core/app.h"

#include "auth/users.h"
#include "db/migrations.h"
#include "db/transaction.h"

namespace standin {
namespace {

constexpr const char* SERVICE_CLAIMS = R"({"role":"service_role"})";

// Salts the database lacks (a kept database has them from an earlier run), written as the
// service's own data.
Status add_configured_salts(db::Connection& admin, const Config& config) {
  for (const auto& salt : config.salts) {
    // A salt listed twice with the same version is inserted once, as the second insert finds the
    // first. Without created_at the row gets the current time.
    auto added = admin.query(
        "insert into public.salt_table (salt, salt_version, created_at) "
        "select $1, $2, coalesce($3::timestamptz, now()) "
        "where not exists (select 1 from public.salt_table where salt = $1 and salt_version = $2)",
        {json_text(salt, "salt"), json_text(salt, "salt_version"),
         salt.contains("created_at") ? db::Param(json_text(salt, "created_at")) : db::Param()});
    if (!added) return added.error();
  }
  return ok_status();
}

}  // namespace

Status open_account_database(App& app) {
  auto server =
      db::Server::start({app.config.database_dir, app.config.postgres_bin_dir, app.config.database_template_dir});
  if (!server) return server.error();
  app.db_server = std::move(*server);
  auto admin = app.db_server->admin();
  if (!admin) return admin.error();
  // Migrations come before the schema is read and the salts are added, since both need the
  // migrated tables.
  if (auto migrated = db::apply_pending_migrations(*admin); !migrated)
    return make_error(500, "migrations", "the account database's migrations failed: " + migrated.error().message);
  auto schema = load_schema_cache(*admin);
  if (!schema) return make_error(500, "schema", "cannot read the account database's schema: " + schema.error().message);
  app.schema = std::move(*schema);
  if (auto salts = add_configured_salts(*admin, app.config); !salts)
    return make_error(500, "salts", "cannot add the configured salts: " + salts.error().message);
  app.db = std::make_unique<db::Pool>(app.db_server->socket_dir(), "authenticator");
  return ok_status();
}

Status reset_account_state(App& app) {
  // The two deletes share a transaction, so a failing second one undoes the first. Users are
  // removed in a separate one: if that fails, these deletions remain.
  Status cleared = db::in_transaction(*app.db, db::Role::Service, SERVICE_CLAIMS, [](db::Connection& conn) -> Status {
    // Shares and invitations go with their integrations.
    for (const char* sql : {"delete from private.integrations", "delete from public.salt_table"}) {
      auto done = conn.query(sql);
      if (!done) return done.error();
    }
    return ok_status();
  });
  if (!cleared) return cleared;
  // Members go with their users.
  if (auto forgotten = in_auth_transaction(*app.db, forget_all_users); !forgotten) return forgotten;
  auto admin = app.db_server->admin();
  if (!admin) return admin.error();
  // The salt table was emptied above, so the configured salts have to be put back.
  return add_configured_salts(*admin, app.config);
}

}  // namespace standin
