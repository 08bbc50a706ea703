#pragma once
// Filters checked against a table and evaluated on rows with SQL's three-valued logic.
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "rest/query.h"
#include "rest/schema.h"

namespace standin {

struct CompiledFilter {
  FilterNode::Kind kind = FilterNode::Kind::And;
  bool negate = false;
  const ColumnDef* column = nullptr;
  std::string op;
  Json value;                // typed literal
  std::vector<Json> values;  // typed list for in
  std::string pattern;       // like / ilike
  std::vector<CompiledFilter> children;
};

Error unknown_column(const TableDef& table, const std::string& column);

Result<CompiledFilter> compile_filter(const TableDef& table, const FilterNode& node);

// True only when the filter holds; unknown (a comparison with null) counts as not matching.
bool filter_matches(const CompiledFilter& filter, const Json& row);

// SQL LIKE with % and _ (PostgREST also takes * for %).
bool like_match(const std::string& text, const std::string& pattern, bool case_insensitive);

}  // namespace standin
