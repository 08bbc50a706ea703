#pragma once
// The PostgREST URL grammar that @supabase/postgrest-js emits: select lists with embedded
// resources, horizontal filters, and/or logic trees, order, limit, offset, columns.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"

namespace standin {

struct SelectItem {
  std::string name;  // column, or related table for an embedding
  std::string alias;
  bool star = false;
  bool embed = false;
  bool inner = false;
  std::string hint;  // a constraint or column name given after '!'
  std::vector<SelectItem> children;
  const std::string& key() const { return alias.empty() ? name : alias; }
};

struct Condition {
  std::string column;
  std::string op;  // eq neq gt gte lt lte like ilike is in
  std::string value;
  std::vector<std::string> list;  // for in
};

struct FilterNode {
  enum class Kind { Leaf, And, Or };
  Kind kind = Kind::And;
  bool negate = false;
  Condition leaf;
  std::vector<FilterNode> children;
};

struct OrderTerm {
  std::string column;
  bool descending = false;
  std::optional<bool> nulls_first;
};

struct Query {
  std::vector<SelectItem> select;
  FilterNode where;  // an And of every top-level filter
  std::vector<OrderTerm> order;
  std::optional<long long> limit;
  std::optional<long long> offset;
  std::vector<std::string> columns;
  bool has_filters() const { return !where.children.empty(); }
};

using QueryParams = std::vector<std::pair<std::string, std::string>>;

Result<Query> parse_query(const QueryParams& params);
Result<std::vector<SelectItem>> parse_select(const std::string& text);
Result<FilterNode> parse_filter(const std::string& column, const std::string& text);
Result<FilterNode> parse_logic_tree(FilterNode::Kind kind, bool negate, const std::string& text);
Result<std::vector<OrderTerm>> parse_order(const std::string& text);

}  // namespace standin
