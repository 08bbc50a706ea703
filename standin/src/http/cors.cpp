/*
 * Decides which browser origins may read the responses and writes the matching CORS headers.
 * Preflights and ordinary responses both go through origin_allowed, which tries the configured
 * list first and then the loopback rule. An origin that is refused gets no CORS headers, which
 * leaves the blocking to the browser.
 */
#include "http/cors.h"

#include <cctype>

namespace standin {
namespace {

constexpr const char* kDefaultAllowedHeaders =
    "authorization, x-client-info, apikey, content-type, accept, accept-profile, "
    "content-profile, prefer, range, x-supabase-api-version, x-retry-count, x-region";

bool local_http_origin(const std::string& origin) {
  for (const std::string host : {"http://localhost", "http://127.0.0.1"}) {
    if (origin == host) return true;
    if (origin.rfind(host + ":", 0) != 0) continue;
    std::string port = origin.substr(host.size() + 1);
    bool digits = !port.empty() && port.size() <= 5;
    for (char c : port) digits = digits && std::isdigit((unsigned char)c);
    if (digits) return true;
  }
  return false;
}

// Echoes the requested header names when they are plain tokens, else the default list.
std::string allowed_headers(const httplib::Request& req) {
  std::string requested = req.get_header_value("Access-Control-Request-Headers");
  if (requested.empty()) return kDefaultAllowedHeaders;
  // One character outside this set discards the whole list, so nothing but letters, digits, '-',
  // '_', commas and spaces is echoed.
  for (char c : requested)
    if (!(std::isalnum((unsigned char)c) || c == '-' || c == '_' || c == ',' || c == ' '))
      return kDefaultAllowedHeaders;
  return requested;
}

}  // namespace

bool origin_allowed(const Config& config, const std::string& origin) {
  for (const auto& o : config.cors_origins)
    if (o == origin) return true;
  return local_http_origin(origin);
}

void answer_preflight(const Config& config, const httplib::Request& req, httplib::Response& res) {
  res.status = 200;
  std::string origin = req.get_header_value("Origin");
  if (!origin_allowed(config, origin)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  // The line above echoes the origin, so a cache must not give this response to another one.
  res.set_header("Vary", "Origin");
  res.set_header("Access-Control-Allow-Methods", "GET, HEAD, POST, PATCH, PUT, DELETE, OPTIONS");
  res.set_header("Access-Control-Allow-Headers", allowed_headers(req));
  res.set_header("Access-Control-Max-Age", "3600");
}

void add_cors_headers(const Config& config, const httplib::Request& req, httplib::Response& res) {
  std::string origin = req.get_header_value("Origin");
  if (origin.empty() || !origin_allowed(config, origin)) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Vary", "Origin");
  res.set_header("Access-Control-Expose-Headers", "Content-Range, Content-Type, X-Supabase-Api-Version, X-Relay-Error");
}

}  // namespace standin
