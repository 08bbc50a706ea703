/*
 * Writes one parameterised Postgres statement for a read, an insert, an update, a delete or a
 * function call. Request values and the keys of the answer are passed through Writer::bind and
 * appear as $1, $2 and so on, while names go through ident after a lookup in the schema cache.
 * Reads put together where_clause, projection and order_by; changes reuse the same helpers and end
 * in returning, so the changed rows have the shape of a read. The first unknown name or failed
 * lookup ends the build with an error.
 */
#include "rest/sql_builder.h"

#include <algorithm>

#include "util/encoding.h"

namespace standin {
namespace {

// Quoting keeps upper case and unusual characters, and a double quote inside the name is doubled:
// a"b becomes "a""b".
std::string ident(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string qualified(const RelationInfo& relation) { return "\"public\"." + ident(relation.name); }

Error parse_error(const std::string& what, const std::string& details) {
  return make_error(400, "PGRST100", "\"failed to parse " + what + "\"", details);
}

// One statement being written: its parameters and its table aliases.
class Writer {
 public:
  explicit Writer(const SchemaCache& schema) : schema_(schema) {}

  // Numbers follow the order of the calls, starting at $1, not the position in the final text, so
  // fragments may be built first and joined in another order.
  std::string bind(db::Param value) {
    params_.push_back(std::move(value));
    return "$" + std::to_string(params_.size());
  }
  // A fresh alias per call (pgrst_t0, pgrst_t1, ...) lets a nested subquery name its parent's row
  // even when both read the same relation.
  std::string next_alias() { return "pgrst_t" + std::to_string(aliases_++); }
  const SchemaCache& schema() const { return schema_; }
  // Moves the list out, so it must come after the last bind.
  db::Params take_params() { return std::move(params_); }

 private:
  const SchemaCache& schema_;
  db::Params params_;
  int aliases_ = 0;
};

struct Join {
  const RelationInfo* target = nullptr;
  std::string parent_column;  // on the parent's row
  std::string target_column;  // on the embedded rows
  bool to_one = false;
};

// A key on `from` is tried before a key on the target. If a.b_id refers to b.id, embedding b in a
// gives parent column b_id, target column id and to_one true; embedding a in b gives id, b_id and
// false. A relation that refers to itself takes the first branch.
Result<Join> find_join(const SchemaCache& schema, const RelationInfo& from, const SelectItem& item) {
  const RelationInfo* target = schema.relation(item.name);
  // In both directions the hint is compared with the constraint name and the column that holds the
  // foreign key.
  auto matches_hint = [&](const Relationship& r, const std::string& column) {
    return item.hint.empty() || item.hint == r.constraint || item.hint == column;
  };
  if (target) {
    for (const auto& r : schema.relationships)
      if (r.from == from.name && r.to == target->name && matches_hint(r, r.from_column))
        return Join{target, r.from_column, r.to_column, true};
    for (const auto& r : schema.relationships)
      if (r.to == from.name && r.from == target->name && matches_hint(r, r.from_column))
        return Join{target, r.to_column, r.from_column, false};
  }
  return make_error(
      400, "PGRST200",
      "Could not find a relationship between '" + from.name + "' and '" + item.name + "' in the schema cache",
      "Searched for a foreign key relationship between '" + from.name + "' and '" + item.name +
          "' in the schema 'public', but no matches were found.");
}

Result<std::string> projection(Writer& w, const RelationInfo& relation, const std::string& alias,
                               const std::vector<SelectItem>& items);

// FROM and WHERE of an embedded relation joined to its parent's row, with the embedding's own
// inner embeddings as conditions.
Result<std::string> embedded_source(Writer& w, const Join& join, const std::string& parent_alias,
                                    const std::string& alias, const std::vector<SelectItem>& children);

// Turns inner embeddings into exists tests, so a row stays only if a related row is there. The
// text starts with " and " and needs a condition in front of it; without inner embeddings it is
// empty.
Result<std::string> inner_conditions(Writer& w, const RelationInfo& relation, const std::string& alias,
                                     const std::vector<SelectItem>& items) {
  std::string out;
  for (const auto& item : items) {
    if (!item.embed || !item.inner) continue;
    auto join = find_join(w.schema(), relation, item);
    if (!join) return join.error();
    auto source = embedded_source(w, *join, alias, w.next_alias(), item.children);
    if (!source) return source.error();
    out += " and exists (select 1 " + *source + ")";
  }
  return out;
}

// The condition refers to parent_alias, so the text works only inside a query that has that alias
// in scope. The children's inner embeddings are added here, which carries the rule down to deeper
// levels.
Result<std::string> embedded_source(Writer& w, const Join& join, const std::string& parent_alias,
                                    const std::string& alias, const std::vector<SelectItem>& children) {
  auto nested = inner_conditions(w, *join.target, alias, children);
  if (!nested) return nested.error();
  return "from " + qualified(*join.target) + " as " + ident(alias) + " where " + ident(alias) + "." +
         ident(join.target_column) + " = " + ident(parent_alias) + "." + ident(join.parent_column) + *nested;
}

Result<std::string> embedding(Writer& w, const RelationInfo& relation, const std::string& parent_alias,
                              const SelectItem& item) {
  auto join = find_join(w.schema(), relation, item);
  if (!join) return join.error();
  std::string alias = w.next_alias();
  auto rows = projection(w, *join->target, alias, item.children);
  if (!rows) return rows.error();
  auto source = embedded_source(w, *join, parent_alias, alias, item.children);
  if (!source) return source.error();
  // To one: with no related row the subquery is null. To many: json_agg over no rows is null as
  // well, so the coalesce turns it into an empty array.
  if (join->to_one) return "(select " + *rows + " " + *source + " limit 1)";
  return "coalesce((select json_agg(" + *rows + ") " + *source + "), '[]'::json)";
}

// json_build_object of the select list; keys are bound like values.
Result<std::string> projection(Writer& w, const RelationInfo& relation, const std::string& alias,
                               const std::vector<SelectItem>& items) {
  std::vector<std::pair<std::string, std::string>> pairs;  // bound key, SQL value
  for (const auto& item : items) {
    if (item.star) {
      for (const auto& c : relation.columns) pairs.emplace_back(w.bind(c.name), ident(alias) + "." + ident(c.name));
    } else if (item.embed) {
      auto value = embedding(w, relation, alias, item);
      if (!value) return value.error();
      pairs.emplace_back(w.bind(item.key()), *value);
    } else {
      const ColumnInfo* column = relation.column(item.name);
      if (!column) return unknown_column(relation, item.name);
      pairs.emplace_back(w.bind(item.key()), ident(alias) + "." + ident(column->name));
    }
  }
  // An item takes two arguments of json_build_object, and Postgres limits the number of arguments
  // in one call. Nested embeddings are counted in their own object.
  if (pairs.size() > MAX_SELECT_KEYS)
    return parse_error("select parameter", "more than " + std::to_string(MAX_SELECT_KEYS) + " items in one object");
  std::string out = "json_build_object(";
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i) out += ", ";
    // The cast gives the bound key a type, which Postgres cannot infer from the arguments of
    // json_build_object.
    out += pairs[i].first + "::text, " + pairs[i].second;
  }
  return out + ")";
}

// The URL's * stands for %, so ab* becomes ab%. A % or _ already in the value keeps its pattern
// meaning.
std::string like_pattern(const std::string& value) {
  std::string out = value;
  std::replace(out.begin(), out.end(), '*', '%');
  return out;
}

// Renders the tree depth first. An Or of a eq 1 and b gt 2 becomes ("pgrst_t0"."a" = $1 or
// "pgrst_t0"."b" > $2), with the values bound and the operators taken from a fixed table.
Result<std::string> condition(Writer& w, const RelationInfo& relation, const std::string& alias,
                              const FilterNode& node) {
  std::string sql;
  if (node.kind != FilterNode::Kind::Leaf) {
    // A query without filters is an empty And; true gives where_clause a left side for the " and
    // exists" texts that may follow.
    if (node.children.empty()) {
      sql = "true";
    } else {
      const char* joiner = node.kind == FilterNode::Kind::And ? " and " : " or ";
      for (size_t i = 0; i < node.children.size(); ++i) {
        auto child = condition(w, relation, alias, node.children[i]);
        if (!child) return child.error();
        sql += (i ? joiner : "") + *child;
      }
      // The parentheses keep an or group whole under a surrounding and or a leading not.
      sql = "(" + sql + ")";
    }
  } else {
    const Condition& leaf = node.leaf;
    const ColumnInfo* column = relation.column(leaf.column);
    if (!column) return unknown_column(relation, leaf.column);
    std::string target = ident(alias) + "." + ident(column->name);
    static const std::pair<const char*, const char*> comparisons[] = {{"eq", "="},   {"neq", "<>"}, {"gt", ">"},
                                                                      {"gte", ">="}, {"lt", "<"},   {"lte", "<="}};
    for (const auto& [op, sql_op] : comparisons)
      if (leaf.op == op) sql = target + " " + sql_op + " " + w.bind(leaf.value);
    if (leaf.op == "like" || leaf.op == "ilike") {
      // The cast lets a pattern match columns that are not text, such as uuid.
      sql = target + "::text " + (leaf.op == "like" ? "like " : "ilike ") + w.bind(like_pattern(leaf.value));
    } else if (leaf.op == "is") {
      static const std::pair<const char*, const char*> tests[] = {{"null", "is null"},
                                                                  {"not_null", "is not null"},
                                                                  {"true", "is true"},
                                                                  {"false", "is false"},
                                                                  {"unknown", "is unknown"}};
      // These words are SQL syntax and cannot be parameters, so the test comes from the table; a
      // word not found leaves sql empty and ends in the error below.
      for (const auto& [word, test] : tests)
        if (leaf.value == word) sql = target + " " + test;
    } else if (leaf.op == "in") {
      // SQL does not accept an empty in list; false matches no row, and a negated node then gives
      // not false.
      if (leaf.list.empty()) {
        sql = "false";
      } else {
        sql = target + " in (";
        for (size_t i = 0; i < leaf.list.size(); ++i) {
          bool null = to_lower(leaf.list[i]) == "null";
          sql += (i ? ", " : "") + w.bind(null ? db::Param() : db::Param(leaf.list[i]));
        }
        sql += ")";
      }
    }
    if (sql.empty()) return parse_error("filter", "unknown operator \"" + leaf.op + "\"");
  }
  // not binds more loosely than comparisons, like, in and is, so a leaf needs no parentheses.
  return node.negate ? "not " + sql : sql;
}

Result<std::string> order_by(const RelationInfo& relation, const std::string& alias,
                             const std::vector<OrderTerm>& order) {
  std::string out;
  for (const auto& term : order) {
    const ColumnInfo* column = relation.column(term.column);
    if (!column) return unknown_column(relation, term.column);
    out += (out.empty() ? " order by " : ", ") + ident(alias) + "." + ident(column->name) +
           (term.descending ? " desc" : " asc");
    if (term.nulls_first) out += *term.nulls_first ? " nulls first" : " nulls last";
  }
  return out;
}

// WHERE of the filters and the select list's inner embeddings, on the relation as `alias`.
Result<std::string> where_clause(Writer& w, const RelationInfo& relation, const std::string& alias,
                                 const Query& query) {
  auto filters = condition(w, relation, alias, query.where);
  if (!filters) return filters.error();
  auto inner = inner_conditions(w, relation, alias, query.select);
  if (!inner) return inner.error();
  return " where " + *filters + *inner;
}

// The changed rows (a data-modifying statement returning *) shaped and ordered as a read, the
// changed relation seen as `alias`.
Result<Statement> returning(Writer& w, const RelationInfo& relation, const std::string& alias,
                            const std::string& change, const Query& query) {
  // The outer select reads pgrst_changed under the alias the change itself used, so fragments
  // built for that alias fit both places. Embeddings read stored tables as they were before the
  // change, because the parts of one statement share a snapshot. The query's limit and offset are
  // not applied.
  auto rows = projection(w, relation, alias, query.select);
  if (!rows) return rows.error();
  auto order = order_by(relation, alias, query.order);
  if (!order) return order.error();
  return Statement{"with pgrst_changed as (" + change + " returning " + ident(alias) + ".*) select " + *rows +
                       "::text from pgrst_changed as " + ident(alias) + *order,
                   w.take_params()};
}

// A key that is no column is an error even when `named` leaves it out. An empty `named` accepts
// the whole object, and a name the object lacks adds nothing.
Result<std::vector<const ColumnInfo*>> body_columns(const RelationInfo& relation, const Json& object,
                                                    const std::vector<std::string>& named) {
  if (!object.is_object()) return make_error(400, "PGRST102", "Empty or invalid json");
  std::vector<const ColumnInfo*> columns;
  for (const auto& [key, value] : object.items()) {
    const ColumnInfo* column = relation.column(key);
    if (!column)
      return make_error(400, "PGRST204",
                        "Could not find the '" + key + "' column of '" + relation.name + "' in the schema cache");
    if (named.empty() || std::find(named.begin(), named.end(), key) != named.end()) columns.push_back(column);
  }
  return columns;
}

}  // namespace

Error unknown_column(const RelationInfo& relation, const std::string& column) {
  return make_error(400, "42703", "column " + relation.name + "." + column + " does not exist");
}

Result<Statement> build_select(const SchemaCache& schema, const RelationInfo& relation, const Query& query) {
  Writer w(schema);
  const std::string alias = w.next_alias();
  auto where = where_clause(w, relation, alias, query);
  if (!where) return where.error();
  auto rows = projection(w, relation, alias, query.select);
  if (!rows) return rows.error();
  auto order = order_by(relation, alias, query.order);
  if (!order) return order.error();
  std::string sql = "select " + *rows + "::text from " + qualified(relation) + " as " + ident(alias) + *where + *order;
  if (query.limit) sql += " limit " + w.bind(std::to_string(*query.limit)) + "::bigint";
  if (query.offset) sql += " offset " + w.bind(std::to_string(*query.offset)) + "::bigint";
  return Statement{sql, w.take_params()};
}

Result<Statement> build_insert(const SchemaCache& schema, const RelationInfo& relation, const Json& object,
                               const std::vector<std::string>& named, const Query& query) {
  auto columns = body_columns(relation, object, named);
  if (!columns) return columns.error();
  Writer w(schema);
  const std::string alias = w.next_alias();
  std::string change = "insert into " + qualified(relation) + " as " + ident(alias);
  // An empty column list is not valid SQL.
  if (columns->empty()) {
    change += " default values";
  } else {
    std::string list;
    for (const auto* c : *columns) list += (list.empty() ? "" : ", ") + ident(c->name);
    // json_populate_record converts the JSON fields to the relation's column types. Listing just
    // the given columns lets the others take their database defaults, where selecting the full
    // record would store nulls.
    change += " (" + list + ") select " + list + " from json_populate_record(null::" + qualified(relation) + ", " +
              w.bind(to_wire(object)) + "::json)";
  }
  return returning(w, relation, alias, change, query);
}

Result<Statement> build_update(const SchemaCache& schema, const RelationInfo& relation, const Json& object,
                               const Query& query) {
  auto columns = body_columns(relation, object, {});
  if (!columns) return columns.error();
  // An update needs at least one column to set. With an empty object the matching rows are read
  // and returned unchanged, without limit or offset.
  if (columns->empty())
    return build_select(schema, relation, Query{query.select, query.where, query.order, {}, {}, {}});
  Writer w(schema);
  const std::string alias = w.next_alias();
  std::string sets;
  // Postgres takes the bare column name on the left of a set; the right side is qualified because
  // both row sources have that column.
  for (const auto* c : *columns)
    sets += (sets.empty() ? "" : ", ") + ident(c->name) + " = pgrst_body." + ident(c->name);
  auto filters = condition(w, relation, alias, query.where);
  if (!filters) return filters.error();
  std::string change = "update " + qualified(relation) + " as " + ident(alias) + " set " + sets +
                       " from json_populate_record(null::" + qualified(relation) + ", " + w.bind(to_wire(object)) +
                       "::json) as pgrst_body where " + *filters;
  return returning(w, relation, alias, change, query);
}

// Without filters the condition is true and covers the whole relation, so a caller that must
// refuse this has to test has_filters first.
Result<Statement> build_delete(const SchemaCache& schema, const RelationInfo& relation, const Query& query) {
  Writer w(schema);
  const std::string alias = w.next_alias();
  auto filters = condition(w, relation, alias, query.where);
  if (!filters) return filters.error();
  return returning(w, relation, alias,
                   "delete from " + qualified(relation) + " as " + ident(alias) + " where " + *filters, query);
}

// The arguments travel as one JSON object in $1, and json_to_record gives them their declared
// types. For f(a uuid) the call is "public"."f"("a" := pgrst_args."a") from
// json_to_record($1::json) as pgrst_args("a" uuid).
Statement build_call(const FunctionInfo& function, const Json& args) {
  std::string call = "\"public\"." + ident(function.name) + "(";
  std::string record;
  for (size_t i = 0; i < function.args.size(); ++i) {
    const ColumnInfo& a = function.args[i];
    call += (i ? ", " : "") + ident(a.name) + " := pgrst_args." + ident(a.name);
    // The type is inserted as the catalogue printed it, since quoting it as an identifier would
    // break forms such as text[].
    record += (i ? ", " : "") + ident(a.name) + " " + a.type;
  }
  call += ")";
  // Without arguments a select with no columns supplies the single row the call runs on, and no
  // parameter is pushed because the text has no $1.
  std::string source =
      function.args.empty() ? "(select) as pgrst_args" : "json_to_record($1::json) as pgrst_args(" + record + ")";
  db::Params params;
  if (!function.args.empty()) params.push_back(to_wire(args));
  // json_agg folds the set into one row, with [] for an empty set, so both forms hand handle_rpc a
  // single JSON text.
  if (function.returns_set)
    return Statement{
        "select coalesce(json_agg(pgrst_result), '[]')::text from " + source + ", lateral " + call + " as pgrst_result",
        params};
  return Statement{"select to_json(" + call + ")::text from " + source, params};
}

}  // namespace standin
