/*
 * Checks the SQL statements built from parsed queries, without running them against a database. A
 * small hand-made schema stands for the catalogue; parse_query turns parameters into a Query, and
 * the build functions turn that into SQL text plus a list of bound parameters. The tests look at
 * both halves: request values may appear only among the parameters, and names are checked against
 * the schema before they are used. What the grammar refuses does not reach a builder.
 */
#include "rest/sql_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "case_name.h"

namespace standin {
namespace {

SchemaCache schema() {
  SchemaCache s;
  s.relations = {{"integrations", {{"id", "uuid"}, {"user_id", "uuid"}, {"api_key", "text"}, {"is_active", "boolean"}}},
                 {"integration_shares", {{"id", "uuid"}, {"integration_id", "uuid"}, {"scopes", "text[]"}}}};
  // A single foreign key joins the two tables, from integration_shares.integration_id to
  // integrations.id. The embedding tests walk it in both directions.
  s.relationships = {
      {"integration_shares_integration_id_fkey", "integration_shares", "integration_id", "integrations", "id"}};
  s.functions = {{"get_user_email", {{"p_user_id", "uuid"}}, false}};
  return s;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
// test is marked and goes on with an empty Query, so the error result is not dereferenced.
Query parsed(const QueryParams& params) {
  auto q = parse_query(params);
  EXPECT_TRUE(q.ok()) << q.error().message;
  return q.ok() ? *q : Query{};
}

// Whatever a request carries reaches the statement as a bound parameter, never as SQL text
// (or the grammar refuses it first).
class HostileValue : public testing::TestWithParam<std::string> {};

TEST_P(HostileValue, IsBoundInEveryPlace) {
  const std::string& value = GetParam();
  const SchemaCache s = schema();
  const RelationInfo& integrations = *s.relation("integrations");
  std::vector<QueryParams> reads = {{{"api_key", "in.(" + value + ",x)"}},
                                    {{"or", "(api_key.eq." + value + ",api_key.is.null)"}},
                                    {{"select", "alias:id"}, {"id", "not.eq." + value}}};
  for (const std::string op : {"eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike"})
    reads.push_back({{"select", "id"}, {"api_key", op + "." + value}});
  std::vector<Result<Statement>> built;
  for (const auto& params : reads) {
    auto q = parse_query(params);
    // Some values break the grammar of a filter, and a refusal is then as good as binding,
    // provided that it is the parse error and not some other failure.
    if (!q.ok()) {
      EXPECT_EQ(q.error().code, "PGRST100");
      continue;
    }
    built.push_back(build_select(s, integrations, *q));
  }
  // In insert and update the value travels in the JSON body and does not pass through the filter
  // grammar, so even a value that the reads refuse is tried here.
  built.push_back(build_insert(s, integrations, Json{{"api_key", value}}, {}, parsed({})));
  built.push_back(build_update(s, integrations, Json{{"api_key", value}}, parsed({{"id", "is.null"}})));
  built.push_back(build_delete(s, integrations, parsed({{"api_key", "eq." + value}})));
  for (const auto& statement : built) {
    ASSERT_TRUE(statement.ok()) << statement.error().message;
    EXPECT_EQ(statement->sql.find(value), std::string::npos) << statement->sql;
    std::string pattern = value;  // as like and ilike read it
    std::replace(pattern.begin(), pattern.end(), '*', '%');
    std::string in_json = Json(value).dump();  // as a body carries it
    // dump escapes the value and puts quotes round it. Dropping the first and last character
    // leaves the escaped text as it would stand inside a larger JSON document.
    in_json = in_json.substr(1, in_json.size() - 2);
    bool bound = false;
    // A parameter can be null, hence the test of p before the search. It looks for a part and not
    // for equality, because the value may sit inside a whole body or list.
    for (const auto& p : statement->params)
      for (const auto& form : {value, pattern, in_json}) bound = bound || (p && p->find(form) != std::string::npos);
    EXPECT_TRUE(bound) << statement->sql;
  }
}

// Tests are named by index, since these values hold characters that a GoogleTest name may not
// contain.
INSTANTIATE_TEST_SUITE_P(Values, HostileValue,
                         testing::Values("o'brien", "x\"; drop table integrations; --", "/* comment */", "$1) or (1=1",
                                         "Zürich ✓ 東京", std::string(5000, 'a')),
                         [](const auto& info) { return std::to_string(info.index); });

// From shares to integrations the key leads to one parent row, and !inner adds an exists condition
// that drops shares without one. In the other direction many rows can match, so they are gathered
// with json_agg. The alias is free text from the client, so its quote must not show up in the SQL.
TEST(SelectStatement, AliasesAreBoundAndEmbeddingsFollowTheForeignKeyBothWays) {
  const SchemaCache s = schema();
  auto shares =
      build_select(s, *s.relation("integration_shares"), parsed({{"select", "we'ird;--:id,integrations!inner(id)"}}));
  ASSERT_TRUE(shares.ok()) << shares.error().message;
  EXPECT_EQ(shares->sql.find("we'ird"), std::string::npos);
  EXPECT_NE(shares->sql.find("exists (select 1 from \"public\".\"integrations\""), std::string::npos) << shares->sql;
  auto integrations = build_select(s, *s.relation("integrations"), parsed({{"select", "id,integration_shares(*)"}}));
  ASSERT_TRUE(integrations.ok()) << integrations.error().message;
  EXPECT_NE(integrations->sql.find("json_agg("), std::string::npos) << integrations->sql;
}

struct RefusedCase {
  std::string name;
  QueryParams params;
  std::string code;
};

class Refused : public testing::TestWithParam<RefusedCase> {};

// Names the schema does not hold never reach SQL: they are refused as PostgREST refuses them.
TEST_P(Refused, BeforeAnySql) {
  const SchemaCache s = schema();
  auto q = parse_query(GetParam().params);
  // The query has to parse first; otherwise the refusal would come from the grammar and say
  // nothing about the schema check in build_select.
  ASSERT_TRUE(q.ok()) << q.error().message;
  auto statement = build_select(s, *s.relation("integrations"), *q);
  ASSERT_FALSE(statement.ok()) << statement->sql;
  EXPECT_EQ(statement.error().code, GetParam().code);
  EXPECT_EQ(statement.error().status, 400);
}

// 42703 is PostgreSQL's own code for an undefined column, while PGRST200 is PostgREST's for a
// relationship that it cannot find. A bad column inside a logic tree or an embedding must be
// caught as well as one at the top.
INSTANTIATE_TEST_SUITE_P(
    Names, Refused,
    testing::Values(RefusedCase{"column in select", {{"select", "id,api_keys"}}, "42703"},
                    RefusedCase{"column in filter", {{"secret", "eq.1"}}, "42703"},
                    RefusedCase{"column in order", {{"order", "secret.desc"}}, "42703"},
                    RefusedCase{"column in a logic tree", {{"or", "(id.eq.1,secret.eq.2)"}}, "42703"},
                    RefusedCase{"embedding", {{"select", "id,planets(*)"}}, "PGRST200"},
                    RefusedCase{"column of an embedding", {{"select", "integration_shares(secret)"}}, "42703"},
                    RefusedCase{"too many keys",
                                {{"select",
                                  [] {
                                    // Gives 61 items in all, each naming a column that exists, so
                                    // the refusal cannot be about an unknown name.
                                    std::string many = "id";
                                    for (int i = 0; i < 60; ++i) many += ",id";
                                    return many;
                                  }()}},
                                "PGRST100"}),
    [](const auto& info) { return case_name(info.param.name); });

// The SQL names the argument and takes its type, uuid, from the schema entry, while the value
// stays in the single parameter. The value here is no UUID, and the statement is built all the
// same.
TEST(CallStatement, PassesTheArgumentsAsOneBoundObjectTypedByTheCatalogue) {
  const SchemaCache s = schema();
  Statement call = build_call(*s.function("get_user_email"), Json{{"p_user_id", "'; select 1; --"}});
  EXPECT_EQ(call.sql.find("select 1"), std::string::npos);
  EXPECT_NE(call.sql.find("pgrst_args(\"p_user_id\" uuid)"), std::string::npos) << call.sql;
  ASSERT_EQ(call.params.size(), 1u);
}

}  // namespace
}  // namespace standin
