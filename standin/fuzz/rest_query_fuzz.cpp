// The stand-in's PostgREST query grammar (select lists with embeddings,
// filters, and/or trees, order, limit, offset, columns) over any query
// string ("name=value" pairs joined by "&", percent-encoded), and the SQL
// built from what it accepts: a read and a delete of the two tables of a
// small schema cache joined by one foreign key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "rest/query.h"
#include "rest/sql_builder.h"
#include "util/encoding.h"

namespace {

using namespace standin;

const SchemaCache& schema() {
  static const SchemaCache cache = [] {
    SchemaCache s;
    s.relations = {
        {"integrations", {{"id", "uuid"}, {"user_id", "uuid"}, {"api_key", "text"}, {"is_active", "boolean"}}},
        {"integration_shares", {{"id", "uuid"}, {"integration_id", "uuid"}, {"scopes", "text[]"}}}};
    s.relationships = {
        {"integration_shares_integration_id_fkey", "integration_shares", "integration_id", "integrations", "id"}};
    return s;
  }();
  return cache;
}

bool is_builder_alias(std::string_view name) {
  return name.starts_with("pgrst_t") && name.size() > 7 &&
         name.substr(7).find_first_not_of("0123456789") == std::string_view::npos;
}

// Only the schema's own names and the builder's aliases stand quoted in the
// SQL, and nothing of the request stands in it as a literal or a second
// statement: every value is a bound parameter.
void check_statement(const Statement& statement) {
  static const std::set<std::string, std::less<>> names = [] {
    std::set<std::string, std::less<>> known{"public"};
    for (const auto& relation : schema().relations) {
      known.insert(relation.name);
      for (const auto& column : relation.columns) known.insert(column.name);
    }
    return known;
  }();
  std::string_view sql = statement.sql;
  for (std::size_t at = 0; at < sql.size(); ++at) {
    if (sql[at] == ';') __builtin_trap();
    if (sql[at] == '\'') {
      if (sql.substr(at, 4) != "'[]'") __builtin_trap();
      at += 3;
    } else if (sql[at] == '"') {
      std::size_t end = sql.find('"', at + 1);
      if (end == std::string_view::npos) __builtin_trap();
      std::string_view name = sql.substr(at + 1, end - at - 1);
      if (!names.count(name) && !is_builder_alias(name)) __builtin_trap();
      at = end;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  QueryParams params;
  while (!text.empty()) {
    std::string_view pair = text.substr(0, text.find('&'));
    text.remove_prefix(std::min(text.size(), pair.size() + 1));
    auto equals = pair.find('=');
    std::string_view name = pair.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    params.emplace_back(percent_decode(name, true), percent_decode(value, true));
  }
  auto query = parse_query(params);
  if (!query.ok()) return 0;
  for (const auto& relation : schema().relations) {
    if (auto read = build_select(schema(), relation, *query); read.ok()) check_statement(*read);
    if (auto removal = build_delete(schema(), relation, *query); removal.ok()) check_statement(*removal);
  }
  return 0;
}
