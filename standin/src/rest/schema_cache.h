#pragma once
// What the REST interface exposes, read from the database's catalogue at start as PostgREST
// reads its schema cache: the tables and views of the schema "public" with their columns, the
// relationships between them (foreign keys, also through a view onto the referenced table), and
// the functions callable as remote procedures.
#include <string>
#include <vector>

#include "core/result.h"

namespace standin {

namespace db {
class Connection;
}

struct ColumnInfo {
  std::string name;
  std::string type;  // as format_type prints it: uuid, text, text[], ...
};

struct RelationInfo {
  std::string name;
  std::vector<ColumnInfo> columns;
  const ColumnInfo* column(const std::string& name) const;
};

// Many-to-one: each row of `from` points at one row of `to`.
struct Relationship {
  std::string constraint;  // the foreign key's name
  std::string from, from_column;
  std::string to, to_column;
};

struct FunctionInfo {
  std::string name;
  std::vector<ColumnInfo> args;  // input arguments, in order
  bool returns_set = false;
};

struct SchemaCache {
  std::vector<RelationInfo> relations;
  std::vector<Relationship> relationships;
  std::vector<FunctionInfo> functions;

  const RelationInfo* relation(const std::string& name) const;
  const FunctionInfo* function(const std::string& name) const;
};

Result<SchemaCache> load_schema_cache(db::Connection& conn);

}  // namespace standin
