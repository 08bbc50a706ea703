#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "context/url_pattern.h"
#include "shell/result.h"

namespace veltrano::shell {

// Redirects followed per request, as browsers' fetch does by default.
inline constexpr long MAX_REDIRECTS = 10;

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// Parses an absolute http(s) URL exactly as libcurl will request it, so a
// scope check on the parts judges the very address that is fetched.
Result<CurlUrl> parse_curl_url(const std::string& url);
context::UrlParts url_parts(CURLU* url);
std::string url_text(CURLU* url);

// The trust store: the system's authorities plus, when a file is named, an
// extra authority (test and demo builds). Loaded once, shared read-only.
class TrustStore {
 public:
  explicit TrustStore(const std::string& extra_ca_file);
  // TLS 1.2 or newer, HTTP/2 where the server offers it, verified peers.
  void apply(CURL* handle) const;

 private:
  std::string bundle_;  // PEM text; empty means libcurl's own default
};

// libcurl's global set-up, once per process.
void ensure_curl_initialised();

}  // namespace veltrano::shell
