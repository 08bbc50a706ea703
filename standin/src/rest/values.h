#pragma once
// Typed column values: what a request may put into a column and how stored values compare.
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "rest/schema.h"

namespace standin {

bool is_uuid(const std::string& text);

// A JSON value from a request body, in the column's stored form.
Result<Json> coerce_input(const ColumnDef& column, const Json& value);

// A filter literal (always text on the wire), in the column's stored form.
Result<Json> coerce_literal(const ColumnDef& column, const std::string& text);

// Three-way comparison of two non-null stored values of one column.
int compare_values(ColumnType type, const Json& a, const Json& b);

// A value's text as Postgres would print it inside a constraint message.
std::string value_text(const Json& value);

}  // namespace standin
