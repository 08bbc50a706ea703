#include "shell/net/curl_setup.h"

#include <mutex>

#include "shell/control_bytes.h"

namespace veltrano::shell {
namespace {

constexpr const char* SYSTEM_CA_BUNDLE = "/etc/ssl/certs/ca-certificates.crt";
// The same authorities, one file each under its hash, found one at a time.
constexpr const char* SYSTEM_CA_FOLDER = "/etc/ssl/certs";

std::string part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  if (libcurl().curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return "";
  std::string value = text;
  libcurl().curl_free(text);
  return value;
}

}  // namespace

Status ensure_curl_initialised() {
  auto loaded = load_libcurl();
  if (!loaded) return loaded.error();
  static std::once_flag once;
  std::call_once(once, [curl = *loaded] { curl->curl_global_init(CURL_GLOBAL_DEFAULT); });
  return ok_status();
}

Result<CurlUrl> parse_curl_url(const std::string& url) {
  if (has_control_byte(url)) return Error{"invalid_url", "invalid URL, it holds a control byte: " + url};
  if (auto loaded = load_libcurl(); !loaded) return loaded.error();
  CurlUrl handle(libcurl().curl_url());
  if (libcurl().curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return Error{"invalid_url", "invalid URL: " + url};
  }
  std::string scheme = part(handle.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return Error{"invalid_url", "unsupported URL scheme: " + url};
  return handle;
}

context::UrlParts url_parts(CURLU* url) {
  std::string scheme = part(url, CURLUPART_SCHEME);
  std::string host = part(url, CURLUPART_HOST);
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return context::UrlParts{scheme,
                           part(url, CURLUPART_USER),
                           part(url, CURLUPART_PASSWORD),
                           host,
                           context::normalized_port(scheme, part(url, CURLUPART_PORT)),
                           part(url, CURLUPART_PATH),
                           part(url, CURLUPART_QUERY),
                           part(url, CURLUPART_FRAGMENT)};
}

std::string url_text(CURLU* url) { return part(url, CURLUPART_URL); }

TrustStore::TrustStore(const std::string& extra_ca_file) : extra_ca_file_(extra_ca_file) {}

void apply_limits(CURL* handle, const TransferLimits& limits) {
  libcurl().curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
  libcurl().curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_limit_bytes_per_s);
  libcurl().curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.low_speed_time_s);
  libcurl().curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limits.deadline_ms);
}

void TrustStore::apply(CURL* handle) const {
  libcurl().curl_easy_setopt(handle, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  libcurl().curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
  libcurl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  libcurl().curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  libcurl().curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  libcurl().curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  libcurl().curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Reading the system's bundle (about 150 authorities) costs tens of
  // milliseconds, paid again for every new connection unless libcurl keeps
  // what it read, which it does only for a bundle file with no folder beside
  // it (its default names both). With an extra authority, its own file and
  // the system's folder, where each authority is read when a chain needs it.
  if (extra_ca_file_.empty()) {
    libcurl().curl_easy_setopt(handle, CURLOPT_CAINFO, SYSTEM_CA_BUNDLE);
    libcurl().curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  } else {
    libcurl().curl_easy_setopt(handle, CURLOPT_CAINFO, extra_ca_file_.c_str());
    libcurl().curl_easy_setopt(handle, CURLOPT_CAPATH, SYSTEM_CA_FOLDER);
  }
}

}  // namespace veltrano::shell
