#pragma once
// Instants are microseconds since the Unix epoch (UTC). Wall times are "YYYY-MM-DDTHH:MM:SS"
// texts without a zone, read in the process's local time zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

int64_t now_us();
inline int64_t now_s() { return now_us() / 1000000; }

// Postgres timestamptz output: 2025-01-15T10:20:30.123456+00:00
std::string format_timestamptz(int64_t us);
// RFC 3339 in UTC with seconds: 2025-01-15T10:20:30Z
std::string format_rfc3339(int64_t seconds);

struct ParsedTime {
  int64_t us_as_utc = 0;  // the wall fields read as if they were UTC
  bool has_offset = false;
  int offset_seconds = 0;  // east of UTC
  int64_t instant_us() const { return us_as_utc - int64_t(offset_seconds) * 1000000; }
};

// Accepts YYYY-MM-DD, YYYY-MM-DD[T ]HH:MM[:SS[.fraction]] and an optional Z or +-HH[:MM].
std::optional<ParsedTime> parse_iso_time(std::string_view text);

// Timestamp input for a timestamptz column; a text without offset is UTC (the server's zone).
std::optional<int64_t> parse_timestamptz(std::string_view text);

// The local wall time of an ISO text: without offset the text's own wall fields, with one the
// instant converted to local time.
std::optional<std::string> local_wall_time(std::string_view text);

// Calendar helpers.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d);
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d);
int days_in_month(int64_t y, unsigned m);
std::string local_today();  // YYYY-MM-DD

}  // namespace standin
