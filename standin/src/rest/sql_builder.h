#pragma once
// The PostgREST grammar (a parsed Query) turned into SQL for PostgreSQL. Pure: a schema cache
// and a query in, a statement out, so it is tested and fuzzed without a database.
//
// Only names the schema cache knows reach the SQL text, quoted; every value of the request
// (filter operands, the body, limits, even the select list's keys and aliases) is a bound
// parameter. Each statement answers one row per resulting row: the row as JSON text, shaped by
// the select list.
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "db/connection.h"
#include "rest/query.h"
#include "rest/schema_cache.h"

namespace standin {

// Keys of one JSON object of the answer (json_build_object takes at most 100 arguments).
constexpr size_t MAX_SELECT_KEYS = 50;

using Statement = db::Statement;

// 42703, as PostgREST reports a column it does not know.
Error unknown_column(const RelationInfo& relation, const std::string& column);

// GET: the rows the caller sees, filtered, ordered and windowed.
Result<Statement> build_select(const SchemaCache& schema, const RelationInfo& relation, const Query& query);

// POST of one object: its keys (those named in `columns`, when given) become the row's values;
// omitted columns take their defaults.
Result<Statement> build_insert(const SchemaCache& schema, const RelationInfo& relation, const Json& object,
                               const std::vector<std::string>& columns, const Query& query);

// PATCH: the object's keys set on every row the filters match.
Result<Statement> build_update(const SchemaCache& schema, const RelationInfo& relation, const Json& object,
                               const Query& query);

// DELETE: every row the filters match.
Result<Statement> build_delete(const SchemaCache& schema, const RelationInfo& relation, const Query& query);

// A remote procedure called with named arguments (a JSON object); answers one row holding the
// result as JSON text.
Statement build_call(const FunctionInfo& function, const Json& args);

}  // namespace standin
