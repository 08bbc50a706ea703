/*
 * Inserts, updates and deletes in-memory rows under the table's constraints and the caller's
 * policies. Insert and update build a complete candidate row, pass it through check_row and store
 * it before they take the next one, so later rows are checked against earlier ones. Delete tests
 * visibility and the filter, then removes the rows that reference the deleted ones through a
 * cascading key. The functions change scope.db as they go and return at the first error without
 * undoing anything, so on failure the caller has to discard the database it passed in.
 */
#include "rest/mutations.h"

#include <algorithm>

#include "rest/policies.h"
#include "rest/values.h"
#include "util/random.h"
#include "util/time.h"

namespace standin {
namespace {

Error missing_column(const TableDef& table, const std::string& column) {
  return make_error(400, "PGRST204",
                    "Could not find the '" + column + "' column of '" + table.name + "' in the schema cache");
}

Error policy_violation(const Caller& caller, const TableDef& table) {
  return make_error(caller.is_user() ? 403 : 401, "42501",
                    "new row violates row-level security policy for table \"" + table.name + "\"");
}

// Lists the values in the table's column order, not the row's key order, with an absent column as
// null.
std::string failing_row(const TableDef& table, const Json& row) {
  std::string out = "Failing row contains (";
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (i) out += ", ";
    out += value_text(row.contains(table.columns[i].name) ? row[table.columns[i].name] : Json());
  }
  return out + ").";
}

// now_us is the scope's one time, so rows written together share a timestamp. A Serial default
// uses up a number even if the row is refused later.
Json default_value(const ColumnDef& col, TableData& data, int64_t now_us) {
  switch (col.fallback) {
    case ColumnDefault::RandomUuid: return uuid_v4();
    case ColumnDefault::Now: return format_timestamptz(now_us);
    case ColumnDefault::True: return true;
    case ColumnDefault::EmptyObject: return Json::object();
    case ColumnDefault::EmptyArray: return Json::array();
    case ColumnDefault::Pending: return "pending";
    case ColumnDefault::ApiKey: return "api_key";
    case ColumnDefault::Serial: return data.next_serial++;
    case ColumnDefault::None: return nullptr;
  }
  return nullptr;
}

// Not-null and check constraints: Postgres tests these before the row-level policy.
Status check_columns(const TableDef& table, const Json& row) {
  // The row is read with const operator[], so it must already hold every column of the table:
  // insert_rows fills them all and update_rows starts from a stored row.
  for (const auto& col : table.columns)
    if (!col.nullable && row[col.name].is_null())
      return make_error(
          400, "23502",
          "null value in column \"" + col.name + "\" of relation \"" + table.name + "\" violates not-null constraint",
          failing_row(table, row));
  for (const auto& check : table.checks) {
    const Json& v = row[check.column];
    // A null passes a check constraint, as in SQL, where only a false result refuses the row.
    bool allowed = v.is_null();
    for (const auto& a : check.allowed) allowed = allowed || (v.is_string() && v == a);
    if (!allowed)
      return make_error(400, "23514",
                        "new row for relation \"" + table.name + "\" violates check constraint \"" + check.name + "\"",
                        failing_row(table, row));
  }
  return ok_status();
}

// Unique keys and foreign keys, checked against all rows whatever the caller may see.
Status check_keys(const Database& db, const TableDef& table, const Json& row, size_t self_index) {
  const TableData* data = db.table(table.name);
  std::vector<std::pair<std::string, std::vector<std::string>>> keys = {{table.name + "_pkey", {table.primary_key}}};
  for (const auto& u : table.uniques) keys.push_back({u.name, u.columns});
  for (const auto& [name, columns] : keys) {
    for (size_t i = 0; i < data->rows.size(); ++i) {
      // An updated row is still stored at self_index and would collide with itself.
      if (i == self_index) continue;
      bool same = true;
      // A null in a key column makes the key equal to nothing, so many rows may hold null there.
      // For a key of two columns both must be equal: (1,2) and (1,3) do not clash.
      for (const auto& c : columns) same = same && !row[c].is_null() && data->rows[i][c] == row[c];
      if (!same) continue;
      std::string cols, vals;
      for (size_t k = 0; k < columns.size(); ++k) {
        cols += (k ? ", " : "") + columns[k];
        vals += (k ? ", " : "") + value_text(row[columns[k]]);
      }
      return Error{409, "23505", "duplicate key value violates unique constraint \"" + name + "\"",
                   "Key (" + cols + ")=(" + vals + ") already exists.", ""};
    }
  }
  for (const auto& fk : table.foreign_keys) {
    const Json& v = row[fk.column];
    // A null reference points at nothing and needs no parent row.
    if (v.is_null() || db.find(fk.ref_table, fk.ref_column, v)) continue;
    return Error{409, "23503",
                 "insert or update on table \"" + table.name + "\" violates foreign key constraint \"" + fk.name + "\"",
                 "Key (" + fk.column + ")=(" + value_text(v) + ") is not present in table \"" + fk.ref_table + "\".",
                 ""};
  }
  return ok_status();
}

// Keys come last, so a row the policy refuses gets the policy error and does not tell the caller
// that a key already exists.
Status check_row(const WriteScope& scope, const TableDef& table, const Json& row, size_t self_index) {
  if (auto s = check_columns(table, row); !s) return s;
  if (scope.enforce_policies && !row_writable(scope.db, scope.caller, table.name, row))
    return policy_violation(scope.caller, table);
  return check_keys(scope.db, table, row, self_index);
}

Status check_body_object(const Json& body) {
  if (!body.is_object()) return make_error(400, "PGRST102", "Empty or invalid json");
  return ok_status();
}

}  // namespace

Result<std::vector<Json>> insert_rows(const WriteScope& scope, const TableDef& table, const Json& body,
                                      const std::vector<std::string>& columns) {
  std::vector<Json> objects;
  if (body.is_array()) {
    for (const auto& item : body) {
      if (!item.is_object()) return make_error(400, "PGRST102", "Empty or invalid json");
      objects.push_back(item);
    }
  } else if (body.is_object()) {
    objects.push_back(body);
  } else {
    return make_error(400, "PGRST102", "Empty or invalid json");
  }
  TableData* data = scope.db.table(table.name);
  std::vector<Json> inserted;
  for (const auto& object : objects) {
    for (const auto& [key, value] : object.items())
      if (!table.column(key)) return missing_column(table, key);
    Json row = Json::object();
    for (const auto& col : table.columns) {
      // An empty list names every column. With columns {id} and an object holding id and name,
      // name takes its default and the sent value is ignored.
      bool named = columns.empty() || std::find(columns.begin(), columns.end(), col.name) != columns.end();
      if (named && object.contains(col.name)) {
        auto v = coerce_input(col, object[col.name]);
        if (!v) return v.error();
        row[col.name] = std::move(*v);
      } else {
        row[col.name] = default_value(col, *data, scope.now_us);
      }
    }
    // size_t(-1) is no row's index, so the new row is compared with every stored row.
    if (auto s = check_row(scope, table, row, size_t(-1)); !s) return s.error();
    // Stored before the next object is checked, so two objects with the same primary key in one
    // body give a duplicate error.
    data->rows.push_back(row);
    inserted.push_back(std::move(row));
  }
  return inserted;
}

Result<std::vector<Json>> update_rows(const WriteScope& scope, const TableDef& table, const CompiledFilter& where,
                                      const Json& body) {
  if (auto s = check_body_object(body); !s) return s.error();
  Json changes = Json::object();
  for (const auto& [key, value] : body.items()) {
    const ColumnDef* col = table.column(key);
    if (!col) return missing_column(table, key);
    auto v = coerce_input(*col, value);
    if (!v) return v.error();
    changes[key] = std::move(*v);
  }
  TableData* data = scope.db.table(table.name);
  std::vector<Json> updated;
  for (size_t i = 0; i < data->rows.size(); ++i) {
    Json& row = data->rows[i];
    // Rows the caller may not change are passed over without an error; only a visible, matching
    // row whose new version breaks a rule fails the update.
    if (scope.enforce_policies && !row_visible(scope.db, scope.caller, table.name, row, Access::Update)) continue;
    if (!filter_matches(where, row)) continue;
    // The candidate is a copy, so the checks still see the old row in the database until it
    // passes.
    Json next = row;
    for (const auto& [key, value] : changes.items()) next[key] = value;
    if (table.touch_updated_at && !changes.contains("updated_at"))
      next["updated_at"] = format_timestamptz(scope.now_us);
    if (auto s = check_row(scope, table, next, i); !s) return s.error();
    row = next;
    updated.push_back(next);
  }
  return updated;
}

Result<std::vector<Json>> delete_rows(const WriteScope& scope, const TableDef& table, const CompiledFilter& where) {
  TableData* data = scope.db.table(table.name);
  std::vector<Json> deleted, kept;
  for (auto& row : data->rows) {
    bool allowed = !scope.enforce_policies || row_visible(scope.db, scope.caller, table.name, row, Access::Delete);
    if (allowed && filter_matches(where, row))
      deleted.push_back(row);
    else
      kept.push_back(row);
  }
  // Replaced only after the loop, so that each row's policy is decided against the full table.
  data->rows = std::move(kept);
  // ON DELETE CASCADE from every table whose foreign key points here.
  for (const auto& other : all_tables()) {
    for (const auto& fk : other.foreign_keys) {
      if (fk.ref_table != table.name || !fk.cascade_delete) continue;
      // Row policies are not asked here: a dependent row goes with its parent whoever owns it.
      // These rows are not part of the answer.
      TableData* child = scope.db.table(other.name);
      std::vector<Json> remaining;
      for (auto& row : child->rows) {
        bool orphan = false;
        for (const auto& gone : deleted) orphan = orphan || row[fk.column] == gone[fk.ref_column];
        if (!orphan) remaining.push_back(row);
      }
      child->rows = std::move(remaining);
    }
  }
  return deleted;
}

}  // namespace standin
