/*
 * Answers a read from rows held in memory. run_select checks the filter, the select list and the
 * order first, then takes the table's rows through visibility, readable_row, the filter and inner
 * embeddings, sorts what is left, cuts the window and projects it. project_row and embedded call
 * each other to build nested objects, one level of the select list at a time. Later steps
 * dereference lookups without testing them, so the checks must have passed before they run.
 */
#include "rest/select_engine.h"

#include <algorithm>

#include "rest/filter.h"
#include "rest/policies.h"
#include "rest/values.h"

namespace standin {
namespace {

struct Relationship {
  const TableDef* target = nullptr;
  std::string local_column;   // column on the parent row
  std::string remote_column;  // column on the embedded rows
  bool to_one = false;        // many-to-one: an object, else an array
};

// Looks first for a key on `from` that points at the target, which gives one object, then for a
// key on the target that points back, which gives an array. With integration_shares.integration_id
// referring to integrations.id, embedding integrations in a share is to-one and embedding shares
// in an integration is to-many.
Result<Relationship> find_relationship(const TableDef& from, const SelectItem& item) {
  const TableDef* target = find_table(item.name);
  // The hint may be the constraint name or the column that holds the key, in either direction;
  // without one the first key that fits wins.
  auto matches_hint = [&](const ForeignKey& fk) {
    return item.hint.empty() || item.hint == fk.name || item.hint == fk.column;
  };
  if (target) {
    for (const auto& fk : from.foreign_keys)
      if (fk.ref_table == target->name && matches_hint(fk)) return Relationship{target, fk.column, fk.ref_column, true};
    for (const auto& fk : target->foreign_keys)
      if (fk.ref_table == from.name && matches_hint(fk)) return Relationship{target, fk.ref_column, fk.column, false};
  }
  return make_error(
      400, "PGRST200",
      "Could not find a relationship between '" + from.name + "' and '" + item.name + "' in the schema cache",
      "Searched for a foreign key relationship between '" + from.name + "' and '" + item.name +
          "' in the schema 'public', but no matches were found.");
}

// Embedded rows of one parent row: the related rows the caller may see.
Json embedded(const ReadScope& scope, const Relationship& rel, const Json& parent,
              const std::vector<SelectItem>& children) {
  const Json& key = parent.contains(rel.local_column) ? parent[rel.local_column] : Json();
  Json list = Json::array();
  // A null key joins nothing, as in SQL.
  if (!key.is_null()) {
    for (const auto& row : scope.db.table(rel.target->name)->rows) {
      if (!row.contains(rel.remote_column) || row[rel.remote_column] != key) continue;
      // Embedded rows pass the same visibility test as top-level ones, so a hidden target of a
      // to-one embedding shows as null.
      if (!row_visible(scope.db, scope.caller, rel.target->name, row, Access::Select)) continue;
      list.push_back(
          project_row(scope, *rel.target, readable_row(scope.db, scope.caller, rel.target->name, row), children));
      if (rel.to_one) break;
    }
  }
  if (rel.to_one) return list.empty() ? Json(nullptr) : list[0];
  return list;
}

}  // namespace

Status check_select(const TableDef& table, const std::vector<SelectItem>& items) {
  for (const auto& item : items) {
    if (item.star) continue;
    if (item.embed) {
      auto rel = find_relationship(table, item);
      if (!rel) return rel.error();
      // The nested list names columns of the related table, so the recursion moves to that table.
      auto nested = check_select(*rel->target, item.children);
      if (!nested) return nested;
      continue;
    }
    if (!table.column(item.name)) return unknown_column(table, item.name);
  }
  return ok_status();
}

Status check_order(const TableDef& table, const std::vector<OrderTerm>& order) {
  for (const auto& term : order)
    if (!table.column(term.column)) return unknown_column(table, term.column);
  return ok_status();
}

// A column the row lacks becomes null, and a key used twice keeps the later value.
Json project_row(const ReadScope& scope, const TableDef& table, const Json& row, const std::vector<SelectItem>& items) {
  Json out = Json::object();
  for (const auto& item : items) {
    if (item.star) {
      for (const auto& col : table.columns) out[col.name] = row.contains(col.name) ? row[col.name] : Json();
    } else if (item.embed) {
      auto rel = find_relationship(table, item);
      if (rel) out[item.key()] = embedded(scope, *rel, row, item.children);
    } else {
      out[item.key()] = row.contains(item.name) ? row[item.name] : Json();
    }
  }
  return out;
}

// Needs order terms that passed check_order, since the column's type is read without a null test.
// The stable sort leaves rows that tie on every term in their earlier order.
void sort_rows(const TableDef& table, const std::vector<OrderTerm>& order, std::vector<Json>& rows) {
  if (order.empty()) return;
  std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) {
    for (const auto& term : order) {
      const ColumnDef* col = table.column(term.column);
      const Json& x = a.contains(term.column) ? a[term.column] : Json();
      const Json& y = b.contains(term.column) ? b[term.column] : Json();
      // Postgres puts nulls last ascending and first descending unless told otherwise.
      bool nulls_first = term.nulls_first.value_or(term.descending);
      // Nulls are settled before compare_values, and descending does not flip this result: with
      // descending and no explicit setting nulls_first is true, so a null x sorts ahead.
      if (x.is_null() || y.is_null()) {
        if (x.is_null() && y.is_null()) continue;
        return x.is_null() ? nulls_first : !nulls_first;
      }
      int c = compare_values(col->type, x, y);
      if (c != 0) return term.descending ? c > 0 : c < 0;
    }
    return false;
  });
}

Result<std::vector<Json>> run_select(const ReadScope& scope, const TableDef& table, const Query& query) {
  auto where = compile_filter(table, query.where);
  if (!where) return where.error();
  if (auto s = check_select(table, query.select); !s) return s.error();
  if (auto s = check_order(table, query.order); !s) return s.error();

  std::vector<Json> rows;
  for (const auto& stored : scope.db.table(table.name)->rows) {
    if (!row_visible(scope.db, scope.caller, table.name, stored, Access::Select)) continue;
    Json row = readable_row(scope.db, scope.caller, table.name, stored);
    if (!filter_matches(*where, row)) continue;
    bool keep = true;
    for (const auto& item : query.select) {
      if (!item.embed || !item.inner) continue;
      // check_select has already resolved this embedding, so the result can be dereferenced.
      Json e = embedded(scope, *find_relationship(table, item), row, item.children);
      if (e.is_null() || (e.is_array() && e.empty())) keep = false;
    }
    if (keep) rows.push_back(row);
  }
  // Sorting comes before projection because the order may name a column the select list leaves
  // out.
  sort_rows(table, query.order, rows);

  // With 10 rows, offset 8 and limit 5 this gives begin 8 and end 10; an offset of 20 is cut to 10
  // and leaves an empty answer.
  size_t begin = std::min<size_t>(rows.size(), size_t(query.offset.value_or(0)));
  size_t end = query.limit ? std::min(rows.size(), begin + size_t(*query.limit)) : rows.size();
  std::vector<Json> out;
  for (size_t i = begin; i < end; ++i) out.push_back(project_row(scope, table, rows[i], query.select));
  return out;
}

}  // namespace standin
