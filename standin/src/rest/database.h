/*
 * Pairs each table's schema definition with its rows, so that checks and writes reach both through
 * one name.
 */
#pragma once
// In-memory rows of the account service's tables.
#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "rest/schema.h"

namespace standin {

struct TableData {
  const TableDef* def = nullptr;
  std::vector<Json> rows;
  // Next value for a Serial default; it only counts up, until clear() starts it again at 1.
  long long next_serial = 1;
};

class Database {
 public:
  Database();
  TableData* table(const std::string& name);
  const TableData* table(const std::string& name) const;
  const Json* find(const std::string& table, const std::string& column, const Json& value) const;
  void clear();

 private:
  std::map<std::string, TableData> tables_;
};

}  // namespace standin
