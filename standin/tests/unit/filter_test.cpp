/*
 * Takes query parameters through parsing, compilation and evaluation against in-memory share rows,
 * expecting SQL's three-valued logic and comparison by column type. Refusals are checked by their
 * error code at the compile step, and the LIKE matcher is tested directly.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include "rest/filter.h"

namespace standin {
namespace {

// Dereferences the lookup at once, so these tests rely on the table being defined.
const TableDef& shares() { return *find_table("integration_shares"); }

Json share_row(Json expires_at, bool active) {
  return Json{{"id", "abcdef00-1111-4111-8111-111111111111"},
              {"integration_id", "22222222-2222-4222-8222-222222222222"},
              {"app_id", "app"},
              {"scopes", Json::array({"events"})},
              {"expires_at", std::move(expires_at)},
              {"is_active", active}};
}

struct Case {
  std::string name;
  std::pair<std::string, std::string> param;
  Json row;
  bool matches;
};

class FilterEval : public testing::TestWithParam<Case> {};

TEST_P(FilterEval, FollowsSqlSemantics) {
  const Case& c = GetParam();
  auto q = parse_query({c.param});
  // ASSERT rather than EXPECT: a failed result must end the test before it is dereferenced below.
  ASSERT_TRUE(q.ok()) << q.error().message;
  auto f = compile_filter(shares(), q->where);
  ASSERT_TRUE(f.ok()) << f.error().message;
  EXPECT_EQ(filter_matches(*f, c.row), c.matches) << c.name;
}

const Json kNoExpiry = share_row(nullptr, true);
const Json kExpiresLater = share_row("2030-01-01T00:00:00.000000+00:00", true);
// Inactive as well as expired, so the boolean cases have a false value to test.
const Json kExpired = share_row("2020-01-01T00:00:00.000000+00:00", false);

// A row matches only when the filter is true, not unknown. Comparing a null expiry gives unknown,
// and negating it is still unknown, so both cases expect false; an or with one true branch is
// true. In the offset case 2029-12-31T23:30:00-01:00 is 00:30 UTC on 2030-01-01, half an hour
// after the row's expiry, so gt fails although a plain text comparison would succeed. For
// in.(other,null), app differs from other and its comparison with null is unknown, hence no match.
INSTANTIATE_TEST_SUITE_P(
    Rows, FilterEval,
    testing::Values(
        Case{"null is null", {"expires_at", "is.null"}, kNoExpiry, true},
        Case{"comparison with null is unknown", {"expires_at", "gt.2025-01-01T00:00:00Z"}, kNoExpiry, false},
        Case{"negated unknown stays unknown", {"expires_at", "not.gt.2025-01-01T00:00:00Z"}, kNoExpiry, false},
        Case{"or rescues unknown",
             {"or", "(expires_at.is.null,expires_at.gt.2025-01-01T00:00:00.000Z)"},
             kNoExpiry,
             true},
        Case{"instants compare across offsets", {"expires_at", "gt.2029-12-31T23:30:00-01:00"}, kExpiresLater, false},
        Case{"instants compare across offsets, later",
             {"expires_at", "lt.2030-01-01T00:30:00+00:00"},
             kExpiresLater,
             true},
        Case{"boolean literal", {"is_active", "eq.true"}, kExpired, false},
        Case{"is false", {"is_active", "is.false"}, kExpired, true},
        Case{"uuid compares case-insensitively", {"id", "eq.ABCDEF00-1111-4111-8111-111111111111"}, kExpired, true},
        Case{"in with null never matches a miss", {"app_id", "in.(other,null)"}, kExpired, false},
        Case{"in finds a member", {"app_id", "in.(other,app)"}, kExpired, true},
        Case{"like with star", {"app_id", "like.a*"}, kExpired, true},
        Case{"and of mixed", {"and", "(is_active.eq.true,expires_at.is.null)"}, kNoExpiry, true},
        Case{"not.or", {"not.or", "(is_active.eq.true,app_id.eq.x)"}, kExpired, true}),
    [](const auto& info) { return case_name(info.param.name); });

// 42703 is Postgres's code for an undefined column and 22P02 the one for text that is invalid for
// the type. The last case shows that an unknown column inside an or group is refused even beside a
// valid branch.
TEST(FilterCompile, RefusesUnknownColumnsAndBadLiterals) {
  struct Bad {
    std::pair<std::string, std::string> param;
    std::string code;
  };
  for (const Bad& b :
       {Bad{{"nope", "eq.1"}, "42703"}, Bad{{"id", "eq.123"}, "22P02"}, Bad{{"is_active", "eq.perhaps"}, "22P02"},
        Bad{{"expires_at", "gt.yesterday"}, "22P02"}, Bad{{"or", "(nope.eq.1,id.is.null)"}, "42703"}}) {
    auto q = parse_query({b.param});
    // Parsing must succeed here, since column names and literals are judged only when compiling
    // against the table.
    ASSERT_TRUE(q.ok());
    auto f = compile_filter(shares(), q->where);
    ASSERT_FALSE(f.ok()) << b.param.first << "=" << b.param.second;
    EXPECT_EQ(f.error().code, b.code);
  }
}

// The pattern has to cover the whole text: a%d fails on abc because nothing supplies the final d,
// while % alone accepts empty text. The last argument turns on case-insensitive matching.
TEST(LikeMatch, Wildcards) {
  EXPECT_TRUE(like_match("Berlin", "%rli%", false));
  EXPECT_TRUE(like_match("Berlin", "B_rlin", false));
  EXPECT_FALSE(like_match("Berlin", "berlin", false));
  EXPECT_TRUE(like_match("Berlin", "berlin", true));
  EXPECT_TRUE(like_match("", "%", false));
  EXPECT_FALSE(like_match("abc", "a%d", false));
}

}  // namespace
}  // namespace standin
