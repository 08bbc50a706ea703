/*
 * Brings a cluster's schema up to date from SQL built into the program, and derives a name for
 * that SQL. apply_platform() must run before apply_pending_migrations(), whose transactions switch
 * to a role the cluster must already have.
 */
#include "db/migrations.h"

#include <openssl/sha.h>

#include <set>

#include "database_sql.h"

namespace standin::db {

std::string schema_fingerprint() {
  std::string all = std::string(kPostgresBinDir) + '\0' + kPlatformSql.text;
  // The zero bytes keep neighbours apart, so moving text from one migration's end to the next
  // one's start still changes the hash. The explicit length is needed because "\0" alone would
  // make an empty string.
  for (const auto& m : kMigrations) all += std::string("\0", 1) + m.name + '\0' + m.text;
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(all.data()), all.size(), digest);
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Eight bytes give 16 hex digits; a byte 0xa3 becomes "a3".
  for (int i = 0; i < 8; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

Status apply_platform(Connection& admin) {
  return admin.run_script(std::string("begin;\n") + kPlatformSql.text + "\ncommit;");
}

Status apply_pending_migrations(Connection& admin) {
  auto applied_versions = admin.pipeline(
      {{"create schema if not exists supabase_migrations", {}},
       {"create table if not exists supabase_migrations.schema_migrations (version text primary key, name text)", {}},
       {"select version from supabase_migrations.schema_migrations", {}}});
  if (!applied_versions) return applied_versions.error();
  std::set<std::string> known;
  // Index 2 is the select: pipeline() returns one Rows per statement, in order.
  for (const auto& row : (*applied_versions)[2].values) known.insert(row[0].value_or(""));
  for (const auto& migration : kMigrations) {
    std::string name = migration.name;
    // "0007_add_table" gives version "0007"; a name without an underscore is its own version.
    std::string version = name.substr(0, name.find('_'));
    if (known.count(version)) continue;
    // As the role migrations run as on a hosted project, in one transaction.
    auto applied = admin.run_script("begin; set local role postgres;");
    if (applied) applied = admin.run_script(migration.text);
    // The record is written as the connecting user, in the same transaction, so a migration and
    // its record are kept or lost together.
    if (applied) applied = admin.run_script("reset role");
    if (applied) {
      auto recorded = admin.query("insert into supabase_migrations.schema_migrations (version, name) values ($1, $2)",
                                  {version, name});
      if (!recorded) applied = recorded.error();
    }
    if (applied) applied = admin.run_script("commit");
    if (!applied) {
      (void)admin.run_script("rollback");
      Error e = applied.error();
      e.message = name + ": " + e.message;
      return e;
    }
  }
  return ok_status();
}

}  // namespace standin::db
