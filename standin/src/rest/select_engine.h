#pragma once
// Reads of the table engine: visible rows, filters, inner embeddings, order, window, projection.
#include <vector>

#include "core/caller.h"
#include "core/json.h"
#include "core/result.h"
#include "rest/database.h"
#include "rest/query.h"

namespace standin {

struct ReadScope {
  const Database& db;
  const Caller& caller;
};

// Checks every column and embedding the select list names.
Status check_select(const TableDef& table, const std::vector<SelectItem>& items);
Status check_order(const TableDef& table, const std::vector<OrderTerm>& order);

// The rows a GET answers, projected.
Result<std::vector<Json>> run_select(const ReadScope& scope, const TableDef& table, const Query& query);

// One row in the shape of the select list, embeddings included.
Json project_row(const ReadScope& scope, const TableDef& table, const Json& row, const std::vector<SelectItem>& items);

void sort_rows(const TableDef& table, const std::vector<OrderTerm>& order, std::vector<Json>& rows);

}  // namespace standin
