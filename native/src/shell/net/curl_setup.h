#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "context/url_pattern.h"
#include "shell/libs/curl_library.h"
#include "shell/result.h"

namespace veltrano::shell {

// Limits of one HTTP transfer.
// Redirects followed per request, as browsers' fetch does by default.
inline constexpr long MAX_REDIRECTS = 10;
inline constexpr long CONNECT_TIMEOUT_MS = 10'000;
// A response that delivers less than this rate for that long has stalled and
// fails. Time a transfer spends paused for its reader does not count.
inline constexpr long LOW_SPEED_LIMIT_BYTES_PER_S = 1;
inline constexpr long LOW_SPEED_TIME_S = 30;
// The longest one transfer may take, from sending to the last byte of its
// body, however steadily a server drips it.
inline constexpr long TRANSFER_DEADLINE_MS = 60'000;
// A response body the page has not read for this long is let go of.
inline constexpr long UNREAD_BODY_RELEASE_MS = 30'000;
// The longest the transfer loop sleeps without a socket event, timer or wake.
inline constexpr int LOOP_POLL_MS = 1'000;

struct TransferLimits {
  long connect_timeout_ms = CONNECT_TIMEOUT_MS;
  long low_speed_limit_bytes_per_s = LOW_SPEED_LIMIT_BYTES_PER_S;
  long low_speed_time_s = LOW_SPEED_TIME_S;
  long deadline_ms = TRANSFER_DEADLINE_MS;
  long unread_body_release_ms = UNREAD_BODY_RELEASE_MS;
};

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { libcurl().curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { libcurl().curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { libcurl().curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// Parses an absolute http(s) URL exactly as libcurl will request it, so a
// scope check on the parts judges the very address that is fetched. A URL
// with a NUL or another control byte is refused whole, never cut short.
// Loads libcurl the first time; its failure to load is the error.
Result<CurlUrl> parse_curl_url(const std::string& url);
context::UrlParts url_parts(CURLU* url);
std::string url_text(CURLU* url);

// The connect, stall and deadline limits, on a transfer of the HTTP service.
void apply_limits(CURL* handle, const TransferLimits& limits);

// The trust store: the system's authorities plus, when a file is named, an
// extra authority (test and demo builds). Loaded once, shared read-only.
class TrustStore {
 public:
  explicit TrustStore(const std::string& extra_ca_file);
  // TLS 1.2 or newer, HTTP/2 where the server offers it, verified peers.
  void apply(CURL* handle) const;

 private:
  std::string extra_ca_file_;  // empty: the system's authorities alone
};

// Loads libcurl (the first time) and runs its global set-up, once per
// process. The rest of this file needs libcurl loaded; parse_curl_url loads
// it itself.
Status ensure_curl_initialised();

}  // namespace veltrano::shell
