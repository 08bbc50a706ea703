/*
 * Pins how PostgREST-style query parameters are read into select items, filter trees, ordering and
 * limits. parse_select and parse_filter are tried on their own, then parse_query on whole
 * parameter lists, where reserved names become modifiers and other names become column filters. No
 * schema is involved, so column and table names here need not exist. Malformed text has to come
 * back as an error value with PostgREST's code and status.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include "rest/query.h"

namespace standin {
namespace {

TEST(SelectParse, EmbeddingsAliasesHintsAndCasts) {
  auto items = parse_select(
      "id,scopes,owner:owner_user_id,total::text,integrations!inner(id,user_id),"
      "shares:integration_shares!integration_shares_integration_id_fkey(*)");
  ASSERT_TRUE(items.ok());
  // Commas inside an embedding's brackets do not split the outer list, so
  // integrations!inner(id,user_id) counts as one of the six. Stopping here on a wrong count keeps
  // the indexing below in range.
  ASSERT_EQ(items->size(), 6u);
  EXPECT_EQ((*items)[2].name, "owner_user_id");
  // An alias changes the key of the output but not the column that is read.
  EXPECT_EQ((*items)[2].key(), "owner");
  // The cast is cut off the name; otherwise total::text would be looked up as a column.
  EXPECT_EQ((*items)[3].name, "total");
  const SelectItem& inner = (*items)[4];
  EXPECT_TRUE(inner.embed);
  EXPECT_TRUE(inner.inner);
  EXPECT_EQ(inner.name, "integrations");
  ASSERT_EQ(inner.children.size(), 2u);
  EXPECT_EQ(inner.children[1].name, "user_id");
  const SelectItem& hinted = (*items)[5];
  // The word after '!' has two uses: inner sets the flag, while another word is kept as the hint
  // that names the foreign key.
  EXPECT_FALSE(hinted.inner);
  EXPECT_EQ(hinted.hint, "integration_shares_integration_id_fkey");
  EXPECT_EQ(hinted.key(), "shares");
  EXPECT_TRUE(hinted.children[0].star);
}

TEST(SelectParse, EmptyMeansEverything) {
  auto items = parse_select("");
  ASSERT_TRUE(items.ok());
  ASSERT_EQ(items->size(), 1u);
  EXPECT_TRUE((*items)[0].star);
}

// An in filter fills list and leaves value empty; the other operators do the reverse.
struct FilterCase {
  std::string text;
  std::string op;
  bool negate;
  std::string value;
  std::vector<std::string> list;
};

class FilterParse : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterParse, ReadsOperatorNegationAndValue) {
  const auto& c = GetParam();
  auto node = parse_filter("col", c.text);
  ASSERT_TRUE(node.ok()) << c.text << ": " << node.error().message;
  EXPECT_EQ(node->leaf.op, c.op);
  EXPECT_EQ(node->negate, c.negate);
  EXPECT_EQ(node->leaf.value, c.value);
  EXPECT_EQ(node->leaf.list, c.list);
}

// Only the operator, with a leading not, is split off at the dots, so the timestamp keeps its
// ".000Z". Quotes let an entry contain a comma, which makes "b,c" one of three entries, and are
// then removed. An empty value and an empty list are both valid, and the word after is. is lowered
// to null.
INSTANTIATE_TEST_SUITE_P(
    Valid, FilterParse,
    testing::Values(FilterCase{"eq.abc", "eq", false, "abc", {}}, FilterCase{"eq.", "eq", false, "", {}},
                    FilterCase{"gt.2025-01-01T00:00:00.000Z", "gt", false, "2025-01-01T00:00:00.000Z", {}},
                    FilterCase{"not.eq.true", "eq", true, "true", {}}, FilterCase{"is.NULL", "is", false, "null", {}},
                    FilterCase{"not.is.null", "is", true, "null", {}},
                    FilterCase{"in.(a,\"b,c\",d)", "in", false, "", {"a", "b,c", "d"}},
                    FilterCase{"in.()", "in", false, "", {}},
                    FilterCase{"ilike.*Berlin*", "ilike", false, "*Berlin*", {}},
                    FilterCase{"eq.\"quoted.value\"", "eq", false, "quoted.value", {}}),
    [](const auto& info) { return std::to_string(info.index) + "_" + case_name(info.param.text); });

class MalformedParam : public testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(MalformedParam, IsRefusedWithParseError) {
  auto q = parse_query({GetParam()});
  ASSERT_FALSE(q.ok()) << GetParam().first << "=" << GetParam().second;
  // PGRST100 with status 400 is how PostgREST reports a query string that it cannot parse, so
  // clients that check the code keep working.
  EXPECT_EQ(q.error().code, "PGRST100");
  EXPECT_EQ(q.error().status, 400);
}

// The rows cover an unknown operator, a missing value, brackets that are absent, empty or
// unclosed, and an embedding without its column list. In (a.eq.1,b.zz.2) the first condition is
// good, but one bad member refuses the whole tree.
INSTANTIATE_TEST_SUITE_P(
    Refused, MalformedParam,
    testing::Values(std::pair{"col", "eqx.1"}, std::pair{"col", "eq"}, std::pair{"col", "is.maybe"},
                    std::pair{"col", "in.a,b"}, std::pair{"or", "a.eq.1"}, std::pair{"or", "(a.eq.1"},
                    std::pair{"or", "()"}, std::pair{"or", "(a)"}, std::pair{"and", "(a.eq.1,b.zz.2)"},
                    std::pair{"order", "created_at.sideways"}, std::pair{"limit", "-1"}, std::pair{"limit", "ten"},
                    std::pair{"select", "a,integrations!inner"}, std::pair{"select", "a,b(c"}),
    [](const auto& info) {
      // The index comes first because GoogleTest needs unique names, and two texts could come out
      // alike once turned into a name.
      return std::to_string(info.index) + "_" + case_name(info.param.first + "_" + info.param.second);
    });

TEST(LogicTree, NestsAndNegates) {
  auto q = parse_query({{"or", "(expires_at.is.null,expires_at.gt.2025-01-01T00:00:00Z)"},
                        {"not.and", "(a.eq.1,or(b.lt.2,c.not.in.(3,4)))"}});
  ASSERT_TRUE(q.ok()) << q.error().message;
  // Each logic parameter becomes one child of where, in the order given.
  ASSERT_EQ(q->where.children.size(), 2u);
  const FilterNode& any = q->where.children[0];
  EXPECT_EQ(any.kind, FilterNode::Kind::Or);
  EXPECT_EQ(any.children[1].leaf.value, "2025-01-01T00:00:00Z");
  const FilterNode& none = q->where.children[1];
  EXPECT_EQ(none.kind, FilterNode::Kind::And);
  // The negation comes from the parameter's name, not.and, and is kept as a flag on the node while
  // its kind stays And.
  EXPECT_TRUE(none.negate);
  const FilterNode& nested = none.children[1];
  EXPECT_EQ(nested.kind, FilterNode::Kind::Or);
  // Here not stands inside the condition, so the flag sits on that leaf's own node and its
  // operator stays in. The comma in (3,4) belongs to the list and does not end the condition.
  EXPECT_TRUE(nested.children[1].negate);
  EXPECT_EQ(nested.children[1].leaf.list, (std::vector<std::string>{"3", "4"}));
}

TEST(QueryParse, ModifiersAndReservedNames) {
  auto q = parse_query({{"select", "id"},
                        {"order", "created_at.desc.nullslast,id"},
                        {"limit", "1"},
                        {"offset", "5"},
                        {"columns", "\"a\",\"b\""},
                        {"apikey", "ignored"},
                        {"user_id", "eq.x"}});
  ASSERT_TRUE(q.ok());
  ASSERT_EQ(q->order.size(), 2u);
  EXPECT_TRUE(q->order[0].descending);
  EXPECT_EQ(q->order[0].nulls_first, false);
  // Without a direction the order is ascending.
  EXPECT_FALSE(q->order[1].descending);
  EXPECT_EQ(*q->limit, 1);
  EXPECT_EQ(*q->offset, 5);
  EXPECT_EQ(q->columns, (std::vector<std::string>{"a", "b"}));
  // Only user_id is left as a filter. If a reserved name such as apikey slipped through, it would
  // be taken for a column and this count would be higher.
  ASSERT_EQ(q->where.children.size(), 1u);
  EXPECT_EQ(q->where.children[0].leaf.column, "user_id");
}

}  // namespace
}  // namespace standin
