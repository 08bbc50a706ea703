/*
 * Turns the JSON argument "clientConfig" into an HttpRequest, or into the first error found.
 * read_request() goes through method, URL, headers and body in that order, and the small
 * predicates above it decide which names and values may pass. The parsed URL and the scopes stay
 * unset here; HttpService::fetch() fills them in afterwards.
 */
#include "shell/services/http/request_args.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "shell/services/http/body_stream.h"

namespace veltrano::shell {
namespace {

using nlohmann::json;

// Accepts bytes 33 to 126 except the listed separators: "X-Id" passes, "X Id" fails on its space
// (32), and non-ASCII text fails because its bytes are 128 or more.
bool is_token(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (c <= 32 || c >= 127 ||
        std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// A line break would end the header and start another one, and a zero byte would cut the C string
// that prepare() hands to libcurl.
bool is_header_value(const std::string& text) {
  return text.find_first_of("\r\n", 0) == std::string::npos && text.find('\0') == std::string::npos;
}

std::string upper(std::string text) {
  // The cast to unsigned char matters: std::toupper is undefined for the negative values a plain
  // char can hold.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The methods a page's fetch sends; never CONNECT, TRACE or TRACK.
bool is_page_method(const std::string& method) {
  static constexpr std::array<std::string_view, 7> METHODS = {"GET",   "HEAD",   "POST",   "PUT",
                                                              "PATCH", "DELETE", "OPTIONS"};
  // Compares exactly, so the caller must have put the method in capitals first.
  return std::find(METHODS.begin(), METHODS.end(), method) != METHODS.end();
}

// Headers that say where a request goes or how its body is framed belong to
// the HTTP library alone.
bool is_reserved_header(const std::string& name) {
  static constexpr std::array<std::string_view, 8> RESERVED = {
      "HOST", "CONTENT-LENGTH", "TRANSFER-ENCODING", "CONNECTION", "KEEP-ALIVE", "UPGRADE", "TE", "TRAILER"};
  // Comparing in capitals makes "Content-Length" and "content-length" match the same entry.
  return std::find(RESERVED.begin(), RESERVED.end(), upper(name)) != RESERVED.end();
}

}  // namespace

Result<std::unique_ptr<HttpRequest>> read_request(const ArgReader& args) {
  auto config = args.object("clientConfig");
  if (!config) return config.error();
  auto wrong = [&args](const std::string& field, const json& value, const char* expected) {
    return args.wrong_field_type("clientConfig", field, value, expected);
  };
  // Treats an explicit null like a missing field, so a null method means GET and null data means
  // no body.
  auto field = [&config](const char* name) -> const json* {
    auto found = config->find(name);
    return found == config->end() || found->is_null() ? nullptr : &*found;
  };
  auto request = std::make_unique<HttpRequest>();
  request->method = "GET";
  if (const json* method = field("method")) {
    if (!method->is_string()) return wrong("method", *method, "a string");
    request->method = method->get<std::string>();
  }
  if (!is_token(request->method)) return Error{"invalid_args", "invalid HTTP method: " + request->method};
  // A page's fetch sends the standard methods in capitals whatever their case.
  request->method = upper(request->method);
  if (!is_page_method(request->method)) return Error{"invalid_args", "HTTP method not allowed: " + request->method};
  const json* url = field("url");
  if (!url) return Error{"invalid_args", "invalid args `clientConfig` for command `fetch`: missing url"};
  if (!url->is_string()) return wrong("url", *url, "a string");
  request->shown_url = url->get<std::string>();
  if (const json* headers = field("headers")) {
    if (!headers->is_array()) return wrong("headers", *headers, "a list of [name, value] pairs");
    for (std::size_t i = 0; i < headers->size(); ++i) {
      const json& header = (*headers)[i];
      if (!header.is_array() || header.size() != 2 || !header[0].is_string() || !header[1].is_string()) {
        // The index counts from 0: a bad third entry is reported as headers[2].
        return wrong("headers[" + std::to_string(i) + "]", header, "a [name, value] pair of strings");
      }
      std::string name = header[0].get<std::string>();
      std::string value = header[1].get<std::string>();
      if (!is_token(name) || !is_header_value(value)) return Error{"invalid_args", "invalid header: " + name};
      if (is_reserved_header(name)) return Error{"invalid_args", "header not allowed: " + name};
      // Appended rather than keyed by name, so repeated headers are kept in the page's order.
      request->headers.emplace_back(name, value);
    }
  }
  if (const json* data = field("data")) {
    if (!data->is_string()) return wrong("data", *data, "base64 text or null");
    auto body = base64_decode(data->get<std::string>());
    if (!body) return Error{"invalid_args", "the request body must be base64 text"};
    // A body that decodes to zero bytes is still set, so prepare() treats it as present, unlike
    // null.
    request->body = std::move(*body);
  }
  return request;
}

}  // namespace veltrano::shell
