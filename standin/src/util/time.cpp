/*
 * Converts between microsecond instants, calendar dates and ISO texts. Formatting splits an
 * instant into whole days and seconds of the day, then turns the days into a date; parsing
 * validates the fields and goes back through the inverse day count. Both day conversions work in
 * 400-year eras of 146097 days, with years starting in March so that a leap day comes last.
 */
#include "util/time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace standin {

int64_t now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Days since 1970-01-01 in the Gregorian calendar. For 2000-03-01 the era is 5 and the day within
// it 0, giving 5 * 146097 - 719468 = 11017.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years: year -1 belongs to era -1,
  // not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // Counts months from March as 0; the 153 is the length of five months from March. May is month
  // 2, and (306 + 2) / 5 = 61 days precede it.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

// Inverse of days_from_civil: 11017 gives era 5, day 0 of the era, and so 2000-03-01.
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // Takes out the leap days before dividing by 365, so the era's last day, 146096, falls in year
  // 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

int days_in_month(int64_t y, unsigned m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month must be 1 to 12, as it indexes the table directly.
  return m == 2 && leap ? 29 : days[m - 1];
}

namespace {

// Rounds down where C++ division truncates toward zero: -1 / 86400 gives -1 here, which keeps the
// remainders in format_fields non-negative.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Works before 1970 too: -1 microsecond becomes second 86399 of day -1, with fraction 999999.
std::string format_fields(int64_t us, bool micro, const char* suffix) {
  int64_t secs = floor_div(us, 1000000);
  int64_t frac = us - secs * 1000000;
  int64_t days = floor_div(secs, 86400);
  int64_t rem = secs - days * 86400;
  int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  char buf[64];
  if (micro) {
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%06lld%s", (long long)y, m, d,
                  (long long)(rem / 3600), (long long)(rem / 60 % 60), (long long)(rem % 60), (long long)frac, suffix);
  } else {
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld%s", (long long)y, m, d,
                  (long long)(rem / 3600), (long long)(rem / 60 % 60), (long long)(rem % 60), suffix);
  }
  return buf;
}

// Reads exactly width digits; on failure pos and out stay untouched.
bool read_int(std::string_view s, size_t& pos, size_t width, int& out) {
  if (pos + width > s.size()) return false;
  int v = 0;
  for (size_t i = 0; i < width; ++i) {
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  pos += width;
  return true;
}

}  // namespace

std::string format_timestamptz(int64_t us) { return format_fields(us, true, "+00:00"); }
std::string format_rfc3339(int64_t seconds) { return format_fields(seconds * 1000000, false, "Z"); }

std::optional<ParsedTime> parse_iso_time(std::string_view s) {
  size_t pos = 0;
  int y, mo, d, h = 0, mi = 0, sec = 0;
  int64_t micros = 0;
  if (!read_int(s, pos, 4, y) || pos >= s.size() || s[pos++] != '-') return std::nullopt;
  if (!read_int(s, pos, 2, mo) || pos >= s.size() || s[pos++] != '-') return std::nullopt;
  if (!read_int(s, pos, 2, d)) return std::nullopt;
  // The month is checked first because days_in_month indexes by it.
  if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, unsigned(mo))) return std::nullopt;
  ParsedTime out;
  if (pos < s.size() && (s[pos] == 'T' || s[pos] == 't' || s[pos] == ' ')) {
    ++pos;
    if (!read_int(s, pos, 2, h) || pos >= s.size() || s[pos++] != ':') return std::nullopt;
    if (!read_int(s, pos, 2, mi)) return std::nullopt;
    if (pos < s.size() && s[pos] == ':') {
      ++pos;
      if (!read_int(s, pos, 2, sec)) return std::nullopt;
      if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
        ++pos;
        int digits = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
          // Digits past the sixth are dropped without rounding, and shorter fractions are scaled
          // up below: .5 becomes 500000.
          if (digits < 6) micros = micros * 10 + (s[pos] - '0');
          ++digits;
          ++pos;
        }
        if (digits == 0) return std::nullopt;
        for (int i = digits; i < 6; ++i) micros *= 10;
      }
    }
    // Hour 24 and second 60 pass and roll over in the sum: 2025-01-15T24:00 is midnight on the
    // 16th.
    if (h > 24 || mi > 59 || sec > 60) return std::nullopt;
    if (pos < s.size()) {
      char c = s[pos];
      if (c == 'Z' || c == 'z') {
        out.has_offset = true;
        ++pos;
      } else if (c == '+' || c == '-') {
        ++pos;
        int oh = 0, om = 0;
        if (!read_int(s, pos, 2, oh)) return std::nullopt;
        if (pos < s.size() && s[pos] == ':') ++pos;
        if (pos < s.size() && !read_int(s, pos, 2, om)) return std::nullopt;
        out.has_offset = true;
        // +05:30 gives 19800 and -01:00 gives -3600.
        out.offset_seconds = (oh * 3600 + om * 60) * (c == '-' ? -1 : 1);
      }
    }
  }
  if (pos != s.size()) return std::nullopt;
  int64_t days = days_from_civil(y, unsigned(mo), unsigned(d));
  out.us_as_utc = ((days * 86400 + h * 3600 + mi * 60 + sec) * 1000000) + micros;
  return out;
}

std::optional<int64_t> parse_timestamptz(std::string_view text) {
  auto t = parse_iso_time(text);
  if (!t) return std::nullopt;
  return t->instant_us();
}

std::optional<std::string> local_wall_time(std::string_view text) {
  auto t = parse_iso_time(text);
  if (!t) return std::nullopt;
  int64_t wall_us = t->us_as_utc;
  if (t->has_offset) {
    time_t secs = time_t(floor_div(t->instant_us(), 1000000));
    std::tm local{};
    localtime_r(&secs, &local);
    // Encodes the local fields as if they were UTC, so format_fields prints them unshifted.
    wall_us = (days_from_civil(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday)) * 86400 +
               local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) *
              int64_t(1000000);
  }
  return format_fields(wall_us, false, "");
}

std::string local_today() {
  time_t now = time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return buf;
}

}  // namespace standin
