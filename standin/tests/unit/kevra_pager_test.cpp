/*
 * Pins what kevra_page, kevra_record and kevra_query_from_json answer for small generated event
 * lists. A query is an ordered list of names, each with its values; kevra_page filters the records
 * by it, cuts one page and returns the data beside a pagination block. The tests check the cut,
 * the link to the next page, the filters and the refusals. Filtering comes before cutting, and
 * records keep their list order throughout.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <cstdlib>
#include <ctime>

#include "kevra/pager.h"
#include "util/encoding.h"

namespace standin {
namespace {

// The "0" pads days below 10: i = 8 gives 2024-03-09 and i = 9 gives 2024-03-10, while i = 28
// wraps round to 2024-03-01. Odd ids are Confirmed, and project ids run from 1 to 3.
std::vector<Json> events(int n) {
  std::vector<Json> out;
  for (int i = 1; i <= n; ++i) {
    out.push_back(
        Json{{"id", i},
             {"start", "2024-03-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + "T20:00:00"},
             {"status", i % 2 ? "Confirmed" : "option"},
             {"project", {{"id", i % 3 + 1}}}});
  }
  return out;
}

KevraQuery q(std::initializer_list<std::pair<std::string, std::vector<std::string>>> items) {
  return KevraQuery(items);
}

PageOptions options() { return PageOptions{25, 200, "https://kevra.test/v1/events"}; }

// Keeps page order, so comparing the result checks order as well as membership. The ids must be
// numbers, as get would throw on text.
std::vector<long long> ids(const Json& page) {
  std::vector<long long> out;
  for (const auto& r : page["data"]) out.push_back(r["id"].get<long long>());
  return out;
}

// Query parameters of a next_url, decoded the way the application's paging decodes them.
std::vector<std::pair<std::string, std::string>> params_of(const std::string& url) {
  std::vector<std::pair<std::string, std::string>> out;
  // Without a '?' find returns npos, and npos + 1 wraps to 0, so the whole text would be read as
  // the query.
  std::string query = url.substr(url.find('?') + 1);
  size_t start = 0;
  while (start < query.size()) {
    size_t amp = query.find('&', start);
    std::string pair = query.substr(start, amp == std::string::npos ? amp : amp - start);
    size_t eq = pair.find('=');
    // Splitting comes before decoding, so an encoded '&' or '=' stays inside its name or value.
    // Each pair needs a '=', and the first one divides it.
    out.emplace_back(percent_decode(pair.substr(0, eq), true), percent_decode(pair.substr(eq + 1), true));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

// For an empty page first_id is not looked at, since there is no first record; such rows put 0
// there.
struct PageCase {
  std::string name;
  KevraQuery query;
  size_t count;
  long long first_id;
  Json next;  // number or null
};

class Paging : public testing::TestWithParam<PageCase> {};

TEST_P(Paging, CutsPagesOfAtMostTheLimit) {
  const auto& c = GetParam();
  auto page = kevra_page(events(120), c.query, options());
  ASSERT_TRUE(page.ok()) << page.error().message;
  EXPECT_EQ((*page)["data"].size(), c.count) << c.name;
  if (c.count) {
    EXPECT_EQ((*page)["data"][0]["id"], c.first_id) << c.name;
  }
  EXPECT_EQ((*page)["pagination"]["next"], c.next) << c.name;
  // The link and the page number must be null together, so a client can go by either to know that
  // it has reached the end.
  EXPECT_EQ((*page)["pagination"]["next_url"].is_null(), c.next.is_null()) << c.name;
}

// Page 3 at limit 50 skips 100 events, so it starts at id 101 and holds the remaining 20. Offset
// 115 leaves ids 116 to 120. In "exact fit" the page is full, yet nothing follows it, so a full
// page alone must not produce a next link.
INSTANTIATE_TEST_SUITE_P(
    Cases, Paging,
    testing::Values(PageCase{"default page size", q({}), 25, 1, 2},
                    PageCase{"asked limit", q({{"limit", {"50"}}}), 50, 1, 2},
                    PageCase{"limit capped", q({{"limit", {"1000"}}}), 120, 1, nullptr},
                    PageCase{"middle page", q({{"limit", {"50"}}, {"page", {"2"}}}), 50, 51, 3},
                    PageCase{"last page", q({{"limit", {"50"}}, {"page", {"3"}}}), 20, 101, nullptr},
                    PageCase{"past the end", q({{"limit", {"50"}}, {"page", {"9"}}}), 0, 0, nullptr},
                    PageCase{"offset", q({{"limit", {"10"}}, {"offset", {"115"}}}), 5, 116, nullptr},
                    PageCase{"exact fit", q({{"limit", {"120"}}}), 120, 1, nullptr}),
    [](const auto& info) { return case_name(info.param.name); });

TEST(NextUrl, CarriesEveryFilterInOrderAndAdvancesThePage) {
  // All 120 events start on or after the bound, and projects 1 and 2 keep 80 of them, so a limit
  // of 10 leaves further pages to link to.
  auto page = kevra_page(events(120),
                         q({{"start[gte]", {"2024-03-01T00:00:00"}}, {"project_id[]", {"1", "2"}}, {"limit", {"10"}}}),
                         options());
  ASSERT_TRUE(page.ok());
  std::string url = (*page)["pagination"]["next_url"];
  EXPECT_EQ(url.rfind("https://kevra.test/v1/events?", 0), 0u);
  auto params = params_of(url);
  // A list filter is written as a repeated name, one pair for each value, and the page number
  // comes last because the query had none.
  std::vector<std::pair<std::string, std::string>> expected = {{"start[gte]", "2024-03-01T00:00:00"},
                                                               {"project_id[]", "1"},
                                                               {"project_id[]", "2"},
                                                               {"limit", "10"},
                                                               {"page", "2"}};
  EXPECT_EQ(params, expected);

  // Following it gives the next slice of the same filtered list.
  KevraQuery next;
  // Joins neighbouring pairs of the same name back into one entry, so project_id[] again holds 1
  // and 2. This relies on the values of a list standing next to each other in the link.
  for (const auto& [k, v] : params) {
    if (!next.empty() && next.back().first == k)
      next.back().second.push_back(v);
    else
      next.push_back({k, {v}});
  }
  auto second = kevra_page(events(120), next, options());
  ASSERT_TRUE(second.ok());
  EXPECT_EQ((*second)["pagination"]["page"], 2);
  EXPECT_NE(ids(*page), ids(*second));
}

TEST(Filters, IdListsAsListOrCommaText) {
  for (const KevraQuery& query : {q({{"id[]", {"3", "1", "999"}}}), q({{"id[]", {"3,1, 999"}}})}) {
    auto page = kevra_page(events(10), query, options());
    ASSERT_TRUE(page.ok());
    // The answer follows the records, not the order of the ids asked for, and the unknown 999 is
    // passed over without an error.
    EXPECT_EQ(ids(*page), (std::vector<long long>{1, 3}));
  }
}

TEST(Filters, NestedProjectIdsAndCaseInsensitiveEquality) {
  // Project 2 holds ids 1, 4, 7 and 10 of the twelve; of these 1 and 7 are Confirmed, so both
  // filters have something to remove.
  auto page = kevra_page(events(12), q({{"project_id[]", {"2"}}, {"status", {"confirmed"}}}), options());
  ASSERT_TRUE(page.ok());
  for (const auto& r : (*page)["data"]) {
    EXPECT_EQ(r["project"]["id"], 2);
    EXPECT_EQ(r["status"], "Confirmed");
  }
  // The loop above would also pass on an empty page, so this makes sure that it checked something.
  EXPECT_FALSE((*page)["data"].empty());
}

TEST(Filters, DateBoundsCompareInLocalTime) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // Berlin rules, no tzdata needed
  tzset();
  std::vector<Json> records = {
      Json{{"id", 1}, {"start", "2024-03-31T23:59:59"}},
      Json{{"id", 2}, {"start", "2024-04-01T00:00:00"}},
      Json{{"id", 3}, {"start", "2024-03-31T22:30:00Z"}},  // 00:30 on 1 April in Berlin
      Json{{"id", 4}, {"start", "2024-03-01T00:00:00+01:00"}},
      Json{{"id", 5}, {"start", "not a date"}},
      Json{{"id", 6}},
  };
  auto page = kevra_page(records, q({{"start[gte]", {"2024-03-01T00:00:00"}}, {"start[lte]", {"2024-03-31T23:59:59"}}}),
                         options());
  ASSERT_TRUE(page.ok());
  // Both bounds are inclusive: id 1 sits exactly on the upper one, and id 4 is local midnight on 1
  // March, exactly the lower one. Id 2 is one second too late. A start that is missing or
  // unreadable does not meet a bound.
  EXPECT_EQ(ids(*page), (std::vector<long long>{1, 4}));
  // TZ belongs to the whole process, so leaving it set would change how later tests in the same
  // run read local times.
  unsetenv("TZ");
  tzset();
}

// Numbers must be whole and in range, the operator in brackets must be known, and a bound takes a
// single value. Each breach gives a 400 instead of being ignored, which would silently widen the
// answer.
TEST(Filters, RefusesMalformedQueries) {
  for (const KevraQuery& query :
       {q({{"limit", {"0"}}}), q({{"limit", {"1.5"}}}), q({{"page", {"x"}}}), q({{"offset", {"-1"}}}),
        q({{"start[near]", {"2024"}}}), q({{"start[gte]", {"a", "b"}}})}) {
    auto page = kevra_page(events(3), query, options());
    EXPECT_FALSE(page.ok());
    EXPECT_EQ(page.error().status, 400);
  }
  // Reading a query from JSON fails on its own for shapes that cannot be one: an object inside a
  // value list, or an array at the top.
  EXPECT_FALSE(kevra_query_from_json(Json{{"id[]", Json::array({Json::object()})}}).ok());
  EXPECT_FALSE(kevra_query_from_json(Json::array()).ok());
}

// The id arrives as text and still matches a numeric id. An unknown id gives a JSON null, as does
// text that is no number, so callers test for null and not for an error.
TEST(Record, ById) {
  auto records = events(5);
  EXPECT_EQ(kevra_record(records, "3")["id"], 3);
  EXPECT_TRUE(kevra_record(records, "30").is_null());
  EXPECT_TRUE(kevra_record(records, "three").is_null());
}

}  // namespace
}  // namespace standin
