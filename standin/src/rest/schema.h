#pragma once
// The tables of the account service, as the client sees them through PostgREST.
#include <optional>
#include <string>
#include <vector>

namespace standin {

enum class ColumnType { Uuid, Text, Boolean, Timestamptz, Jsonb, TextArray, Integer };

enum class ColumnDefault { None, RandomUuid, Now, True, EmptyObject, EmptyArray, Pending, Serial, ApiKey };

struct ColumnDef {
  std::string name;
  ColumnType type;
  bool nullable = true;
  ColumnDefault fallback = ColumnDefault::None;
};

struct ForeignKey {
  std::string name;
  std::string column;
  std::string ref_table;
  std::string ref_column;
  bool cascade_delete = false;
};

struct UniqueConstraint {
  std::string name;
  std::vector<std::string> columns;
};

struct CheckConstraint {
  std::string name;
  std::string column;
  std::vector<std::string> allowed;
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
  std::string primary_key;
  std::vector<ForeignKey> foreign_keys;
  std::vector<UniqueConstraint> uniques;
  std::vector<CheckConstraint> checks;
  bool touch_updated_at = false;  // an update sets updated_at to now

  const ColumnDef* column(const std::string& name) const;
};

const std::vector<TableDef>& all_tables();
const TableDef* find_table(const std::string& name);
std::string type_name(ColumnType type);  // Postgres spelling, for error messages

}  // namespace standin
