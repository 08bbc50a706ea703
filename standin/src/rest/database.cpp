/*
 * Builds one empty TableData for each definition in all_tables() and answers lookups by name, with
 * a null pointer for an unknown table.
 */
#include "rest/database.h"

namespace standin {

Database::Database() { clear(); }

void Database::clear() {
  tables_.clear();
  for (const auto& def : all_tables()) tables_[def.name].def = &def;
}

TableData* Database::table(const std::string& name) {
  auto it = tables_.find(name);
  return it == tables_.end() ? nullptr : &it->second;
}

const TableData* Database::table(const std::string& name) const {
  auto it = tables_.find(name);
  return it == tables_.end() ? nullptr : &it->second;
}

// Scans in row order and gives the first match; the pointer lasts only while that table's rows
// stay unchanged.
const Json* Database::find(const std::string& table_name, const std::string& column, const Json& value) const {
  const TableData* t = table(table_name);
  if (!t) return nullptr;
  for (const auto& row : t->rows)
    if (row.contains(column) && row[column] == value) return &row;
  return nullptr;
}

}  // namespace standin
