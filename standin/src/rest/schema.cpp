/*
 * Holds a fixed description of five tables in code: columns with type, nullability and fallback,
 * and the keys and constraints that go with them. build fills the list once, all_tables keeps it
 * for the life of the program, and find_table and TableDef::column look things up in it by exact
 * name. Both lookups return pointers into that shared list, which the caller does not own, or null
 * for an unknown name.
 */
#include "rest/schema.h"

namespace standin {

// Null is how check_select and check_order learn that the client named an unknown column.
const ColumnDef* TableDef::column(const std::string& n) const {
  for (const auto& c : columns)
    if (c.name == n) return &c;
  return nullptr;
}

namespace {

using T = ColumnType;
using D = ColumnDefault;

// The initializers are positional: name, columns, primary key, foreign keys, uniques, checks,
// touch_updated_at. Empty braces hold the place of a list with no entries, so a new field in the
// middle of TableDef would shift the values after it.
std::vector<TableDef> build() {
  std::vector<TableDef> tables;

  // id has no fallback and is not nullable, unlike the random id of the next three tables.
  tables.push_back(TableDef{"members",
                            {{"id", T::Uuid, false},
                             {"email", T::Text, true},
                             {"created_at", T::Timestamptz, false, D::Now},
                             {"updated_at", T::Timestamptz, false, D::Now}},
                            "id",
                            {},
                            {},
                            {},
                            true});

  tables.push_back(TableDef{"integrations",
                            {{"id", T::Uuid, false, D::RandomUuid},
                             {"user_id", T::Uuid, false},
                             {"integration_type", T::Text, false, D::ApiKey},
                             {"integration_platform", T::Text, false},
                             {"api_key", T::Text, false},
                             {"salt_version", T::Text, true},
                             {"is_active", T::Boolean, false, D::True},
                             {"config", T::Jsonb, false, D::EmptyObject},
                             {"created_at", T::Timestamptz, false, D::Now},
                             {"updated_at", T::Timestamptz, false, D::Now}},
                            "id",
                            {},
                            {},
                            {},
                            true});

  // The unique constraint covers three columns together: one integration may be shared with the
  // same user again under another app_id, but not twice under the same one. The foreign key is
  // marked to cascade when its integration is deleted.
  tables.push_back(TableDef{"integration_shares",
                            {{"id", T::Uuid, false, D::RandomUuid},
                             {"integration_id", T::Uuid, false},
                             {"owner_user_id", T::Uuid, false},
                             {"shared_with_user_id", T::Uuid, false},
                             {"app_id", T::Text, false},
                             {"scopes", T::TextArray, false, D::EmptyArray},
                             {"expires_at", T::Timestamptz, true},
                             {"is_active", T::Boolean, false, D::True},
                             {"created_at", T::Timestamptz, false, D::Now},
                             {"updated_at", T::Timestamptz, false, D::Now}},
                            "id",
                            {{"integration_shares_integration_id_fkey", "integration_id", "integrations", "id", true}},
                            {{"integration_shares_unique_share", {"integration_id", "shared_with_user_id", "app_id"}}},
                            {},
                            true});

  // The check has to list the value behind D::Pending, and a new status must be added to it as
  // well.
  tables.push_back(
      TableDef{"integration_invitations",
               {{"id", T::Uuid, false, D::RandomUuid},
                {"integration_id", T::Uuid, false},
                {"owner_user_id", T::Uuid, false},
                {"shared_with_email", T::Text, false},
                {"app_id", T::Text, false},
                {"scopes", T::TextArray, false, D::EmptyArray},
                {"expires_at", T::Timestamptz, true},
                {"status", T::Text, false, D::Pending},
                {"created_at", T::Timestamptz, false, D::Now},
                {"updated_at", T::Timestamptz, false, D::Now}},
               "id",
               {{"integration_invitations_integration_id_fkey", "integration_id", "integrations", "id", true}},
               {},
               {{"integration_invitations_status_check", "status", {"pending", "expired", "accepted"}}},
               true});

  // There is no updated_at column here, so touch_updated_at is false.
  tables.push_back(TableDef{"salt_table",
                            {{"id", T::Integer, false, D::Serial},
                             {"salt", T::Text, false},
                             {"salt_version", T::Text, false},
                             {"created_at", T::Timestamptz, false, D::Now}},
                            "id",
                            {},
                            {},
                            {},
                            false});

  return tables;
}

}  // namespace

const std::vector<TableDef>& all_tables() {
  // A function-local static is built on the first call, also when several threads make it at once.
  static const std::vector<TableDef> tables = build();
  return tables;
}

const TableDef* find_table(const std::string& name) {
  for (const auto& t : all_tables())
    if (t.name == name) return &t;
  return nullptr;
}

// The switch has no default, so a compiler can warn when a new ColumnType lacks a case; the last
// return covers a value outside the enum.
std::string type_name(ColumnType type) {
  switch (type) {
    case ColumnType::Uuid: return "uuid";
    case ColumnType::Text: return "text";
    case ColumnType::Boolean: return "boolean";
    case ColumnType::Timestamptz: return "timestamp with time zone";
    case ColumnType::Jsonb: return "jsonb";
    case ColumnType::TextArray: return "text[]";
    case ColumnType::Integer: return "bigint";
  }
  return "text";
}

}  // namespace standin
