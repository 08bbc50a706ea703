// The HTTP service's "fetch": the page's request description (method, URL,
// headers, body) read and checked, the URL parsed as libcurl will request it
// and held against the capability's scope. The input is the JSON of
// "clientConfig".
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "context/access_authority.h"
#include "shell/json_limits.h"
#include "shell/net/curl_setup.h"
#include "shell/service.h"
#include "shell/service_args.h"
#include "shell/services/http/request_args.h"
#include "shell/services/http/url_scope.h"

namespace {

using namespace veltrano;

// The scopes the application's own page gets for "fetch".
const shell::CallScopes& fetch_scopes() {
  static const context::AccessAuthority authority(context::generated_access_tables());
  static const shell::CallScopes scopes = [] {
    auto grant = authority.resolve("plugin:http|fetch", context::Caller{"main", "main", "app://localhost/", true});
    if (!grant) __builtin_trap();
    return shell::CallScopes{grant->scopes, grant->global_scope};
  }();
  return scopes;
}

// "host:port" of every "https://host:port/*" the scopes allow.
const std::set<std::string>& allowed_hosts() {
  static const std::set<std::string> hosts = [] {
    std::set<std::string> found;
    for (const auto* scope : fetch_scopes().command) {
      for (const auto& entry : scope->allow) {
        std::string url = entry.value("url", "");
        found.insert(url.substr(8, url.size() - 8 - 2));
      }
    }
    return found;
  }();
  return hosts;
}

}  // namespace

// The tables once, before the first input's time starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)allowed_hosts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto config = shell::parse_json_within_limits(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!config) return 0;
  shell::InvokeArgs args{nlohmann::json{{"clientConfig", *config}}};
  auto request = shell::read_request(shell::ArgReader(args, "fetch"));
  if (!request) return 0;
  auto url = shell::parse_curl_url((*request)->shown_url);
  if (!url) return 0;
  context::UrlParts parts = shell::url_parts(url->get());
  if (!shell::check_url_scope(fetch_scopes(), parts, (*request)->shown_url)) return 0;
  // Admitted: https to one of the two hosts, and nowhere else.
  std::string host = parts.host + (parts.port.empty() ? "" : ":" + parts.port);
  if (parts.scheme != "https" || !allowed_hosts().count(host)) __builtin_trap();
  // The address as libcurl writes it out (a redirect's base, a log line)
  // reads back as the same address. Not so for every refused one: libcurl
  // decodes a percent-encoded host ("127%2e0.1") without reading it as an
  // IPv4 address, which a second reading then does ("127.0.0.1"); such a
  // spelling matches no allowed host, so it is refused above.
  auto again = shell::parse_curl_url(shell::url_text(url->get()));
  if (!again) __builtin_trap();
  context::UrlParts reparsed = shell::url_parts(again->get());
  if (reparsed.scheme != parts.scheme || reparsed.host != parts.host || reparsed.port != parts.port ||
      reparsed.path != parts.path)
    __builtin_trap();
  return 0;
}
