/*
 * Checks that answering a Kevra query through a RecordIndex gives the same wire text as scanning
 * the records. Each test builds one mixed list, makes an index from it and calls the same function
 * with and without the index pointer. The scan is the standard, so no expected answers are written
 * out here; the pager tests pin those.
 */
#include <gtest/gtest.h>

#include "case_name.h"

#include <cstdlib>
#include <ctime>

#include "kevra/pager.h"
#include "kevra/record_index.h"

namespace standin {
namespace {

// Records of every shape a field can take, so that an index that misses one shows.
std::vector<Json> mixed_records() {
  // Ids 1 to 60 are regular: i = 14 gives 2024-03-15T14:00:00, project 2 and status Confirmed.
  // Days stop at 28, so the date exists in any month.
  std::vector<Json> out;
  for (int i = 1; i <= 60; ++i) {
    char start[32];
    std::snprintf(start, sizeof start, "2024-%02d-%02dT%02d:00:00", i % 12 + 1, i % 28 + 1, i % 24);
    out.push_back(
        Json{{"id", i}, {"start", start}, {"project", {{"id", i % 4}}}, {"status", i % 3 ? "Confirmed" : "option"}});
  }
  out.push_back(Json{{"id", "61"}, {"start", "2024-03-31T23:30:00Z"}});
  out.push_back(Json{{"id", "Sixty-Two"}, {"start", "2024-04-01T00:30:00+02:00"}});
  out.push_back(Json{{"id", 63.0}, {"start", "2024"}});
  out.push_back(Json{{"id", true}, {"start", 20240301}});
  out.push_back(Json{{"id", nullptr}, {"start", nullptr}, {"project_id", 2}});
  out.push_back(Json{{"id", Json::object()}, {"start", "not a date"}, {"project", {{"id", "2"}}}});
  out.push_back(Json{{"start", "2024-03-15"}});
  out.push_back(Json{{"id", 69}, {"start", "2024-03-20 (to be confirmed)"}});  // between by text
  out.push_back(Json{{"id", 3}, {"start", "2024-03-15T10:00:00.250"}});
  return out;
}

KevraQuery q(std::initializer_list<std::pair<std::string, std::vector<std::string>>> items) {
  return KevraQuery(items);
}

struct IndexCase {
  std::string name;
  KevraQuery query;
};

class IndexedPages : public testing::TestWithParam<IndexCase> {};

TEST_P(IndexedPages, AnswerAsAFullScanDoes) {
  // The zone is set before the index is built, so dates without an offset are read under one zone
  // for both answers. tzset makes the C library take up the change.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // Berlin rules, no tzdata needed
  tzset();
  const auto records = mixed_records();
  const RecordIndex index(records);
  const PageOptions options{25, 200, "https://kevra.test/v1/events"};
  auto scanned = kevra_page(records, GetParam().query, options);
  auto indexed = kevra_page(records, GetParam().query, options, &index);
  // Refusals must agree as well: a malformed bound has to fail both ways, and with the same
  // message.
  ASSERT_EQ(scanned.ok(), indexed.ok());
  if (scanned.ok())
    EXPECT_EQ(to_wire(*indexed), to_wire(*scanned));
  else
    EXPECT_EQ(indexed.error().message, scanned.error().message);
  unsetenv("TZ");
  tzset();
}

// Under "strict bounds", id 61 at 23:30Z lies above the lower bound of 23:00Z, while Sixty-Two at
// 00:30+02:00 is 22:30Z and lies below it, although its text shows the later day.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexedPages,
    testing::Values(
        IndexCase{"ids as numbers", q({{"id[]", {"3", "1", "999", "3"}}})},
        IndexCase{"ids in other spellings", q({{"id[]", {"63", "61", "sixty-two", "3.0", " 7", "0x2", "true"}}})},
        IndexCase{"ids as comma text", q({{"id[]", {"5, 9,,12"}}})}, IndexCase{"no ids", q({{"id[]", {}}})},
        IndexCase{"nested project ids", q({{"project_id[]", {"2", "0"}}, {"limit", {"7"}}, {"page", {"2"}}})},
        IndexCase{"one month", q({{"start[gte]", {"2024-03-01T00:00:00"}}, {"start[lte]", {"2024-03-31T23:59:59"}}})},
        IndexCase{"strict bounds", q({{"start[gt]", {"2024-03-31T23:00:00Z"}}, {"start[lt]", {"2024-04-02"}}})},
        IndexCase{"reversed bounds", q({{"start[gte]", {"2024-06-01"}}, {"start[lte]", {"2024-02-01"}}})},
        IndexCase{"one bound", q({{"start[lte]", {"2024-02-28T12:00:00"}}})},
        IndexCase{"equal and unequal", q({{"start[eq]", {"2024-03-15T00:00:00"}}, {"start[ne]", {"x"}}})},
        IndexCase{"bounds that are no dates", q({{"start[gte]", {"2024"}}, {"start[lte]", {"20240401"}}})},
        IndexCase{"month and status", q({{"start[gte]", {"2024-03-01"}}, {"status", {"confirmed"}}, {"limit", {"2"}}})},
        IndexCase{"ids within a month", q({{"id[]", {"1", "2", "3", "61"}}, {"start[lte]", {"2024-03-31T23:59:59"}}})},
        IndexCase{"a malformed bound", q({{"start[near]", {"2024-03-01"}}})}),
    [](const auto& info) { return case_name(info.param.name); });

// Id 3 occurs twice, first as a regular record on 4 April and again as the last record on 15
// March. Whole records are compared, so an index that kept the later duplicate would fail.
TEST(IndexedRecord, FindsTheFirstRecordAFullScanFinds) {
  const auto records = mixed_records();
  const RecordIndex index(records);
  for (const char* id : {"3", "61", "SIXTY-TWO", "63", "64", "true", "0", " 5", "5 ", ""})
    EXPECT_EQ(to_wire(kevra_record(records, id, &index)), to_wire(kevra_record(records, id))) << id;
}

}  // namespace
}  // namespace standin
