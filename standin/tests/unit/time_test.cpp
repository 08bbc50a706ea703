/*
 * Pins three small pieces of date and version handling: reading and writing timestamps, shifting
 * date text by months, and ordering release versions. Timestamps go through a parsed value and
 * back to text, so one expected string checks both steps. Shifting works from text to text and
 * must keep the form of its input.
 */
#include <gtest/gtest.h>

#include "kevra/dataset.h"
#include "updates/releases.h"
#include "util/time.h"

namespace standin {
namespace {

TEST(IsoTime, ReadsTheFormsClientsSend) {
  struct Case {
    std::string text;
    std::optional<std::string> utc;  // as timestamptz output
  };
  // A time without an offset counts as UTC. An offset of -0130 adds 1:30, so 10:20:30 becomes
  // 11:50:30, and the seventh decimal is cut off, not rounded. Dates that do not exist and text
  // after the zone are refused.
  for (const Case& c : {
           Case{"2025-01-15T10:20:30Z", "2025-01-15T10:20:30.000000+00:00"},
           Case{"2025-01-15T10:20:30.123Z", "2025-01-15T10:20:30.123000+00:00"},
           Case{"2025-01-15T12:20:30+02:00", "2025-01-15T10:20:30.000000+00:00"},
           Case{"2025-01-15 10:20:30.1234567-0130", "2025-01-15T11:50:30.123456+00:00"},
           Case{"2025-01-15T10:20", "2025-01-15T10:20:00.000000+00:00"},
           Case{"2024-02-29", "2024-02-29T00:00:00.000000+00:00"},
           Case{"2025-02-29", std::nullopt},
           Case{"2025-13-01", std::nullopt},
           Case{"2025-01-15T25:00:00", std::nullopt},
           Case{"2025-01-15T10:20:30Zjunk", std::nullopt},
           Case{"yesterday", std::nullopt},
           Case{"", std::nullopt},
       }) {
    auto us = parse_timestamptz(c.text);
    ASSERT_EQ(us.has_value(), c.utc.has_value()) << c.text;
    if (us) {
      EXPECT_EQ(format_timestamptz(*us), *c.utc) << c.text;
    }
  }
}

TEST(DatasetShift, MovesByMonthsAndClampsTheDay) {
  struct Case {
    std::string text;
    int months;
    std::string shifted;
  };
  // 31 January plus one month clamps to 28 February; 31 December 2023 plus two reaches a leap year
  // and gives the 29th. Going back can cross a year. Text that is no date is returned unchanged.
  for (const Case& c : {
           Case{"2025-06-15T20:00:00", 18, "2026-12-15T20:00:00"},
           Case{"2025-01-31T20:00:00", 1, "2025-02-28T20:00:00"},
           Case{"2023-12-31", 2, "2024-02-29"},
           Case{"2025-03-10T12:00:00Z", -3, "2024-12-10T12:00:00Z"},
           Case{"2025-03-10", 0, "2025-03-10"},
           Case{"garbage", 5, "garbage"},
       }) {
    EXPECT_EQ(shift_date_text(c.text, c.months), c.shifted) << c.text;
  }
}

TEST(SemVer, OrdersReleases) {
  // Dereferences without a check, so it is only for versions known to parse; bad ones go to
  // parse_semver directly below.
  auto v = [](const char* t) { return *parse_semver(t); };
  EXPECT_LT(compare_semver(v("0.2.12"), v("0.3.0")), 0);
  // Parts compare as numbers; as text, 9 would sort after 12. A pre-release comes before its
  // release, while a leading v and build data do not count.
  EXPECT_LT(compare_semver(v("0.2.9"), v("0.2.12")), 0);
  EXPECT_LT(compare_semver(v("1.0.0-beta"), v("1.0.0")), 0);
  EXPECT_EQ(compare_semver(v("v1.2.3"), v("1.2.3+build")), 0);
  for (const char* bad : {"1.2", "latest", "1.2.3.4", ""}) EXPECT_FALSE(parse_semver(bad)) << bad;
}

}  // namespace
}  // namespace standin
