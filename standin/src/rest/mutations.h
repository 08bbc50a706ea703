#pragma once
// Writes of the table engine with the constraints and policies Postgres would apply. Callers run
// them on a copy of the database and keep the copy only on success, so a failed write changes
// nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "core/caller.h"
#include "core/json.h"
#include "core/result.h"
#include "rest/database.h"
#include "rest/filter.h"

namespace standin {

struct WriteScope {
  Database& db;
  const Caller& caller;
  int64_t now_us;
  bool enforce_policies = true;  // false for the service's own writes (sign-up, seeding)
};

// Inserts one object or an array of objects; answers the inserted rows.
Result<std::vector<Json>> insert_rows(const WriteScope& scope, const TableDef& table, const Json& body,
                                      const std::vector<std::string>& columns);

// Applies the object body to every matching row the caller may change; answers the new rows.
Result<std::vector<Json>> update_rows(const WriteScope& scope, const TableDef& table, const CompiledFilter& where,
                                      const Json& body);

// Deletes every matching row the caller may delete, cascading; answers the deleted rows.
Result<std::vector<Json>> delete_rows(const WriteScope& scope, const TableDef& table, const CompiledFilter& where);

}  // namespace standin
