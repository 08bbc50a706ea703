#include "shell/net/cookie_lines.h"

#include <charconv>
#include <sstream>

namespace veltrano::shell {
namespace {

using nlohmann::json;

constexpr std::string_view HTTP_ONLY_PREFIX = "#HttpOnly_";

// Each field absent or of the type the jar writes it with, and each text
// without the tab and line breaks that separate fields and lines in
// libcurl's list. The file is read from disk, where anything may have changed
// it; a field of another type would throw out of the HTTP service's thread
// and end the program.
bool is_stored_cookie(const json& cookie) {
  if (!cookie.is_object()) return false;
  auto absent_or = [&cookie](const char* field, bool (json::*is_type)() const noexcept) {
    auto found = cookie.find(field);
    return found == cookie.end() || ((*found).*is_type)();
  };
  for (const char* text : {"domain", "path", "name", "value"}) {
    if (!absent_or(text, &json::is_string)) return false;
    auto found = cookie.find(text);
    if (found != cookie.end() && found->get_ref<const std::string&>().find_first_of("\t\r\n") != std::string::npos) {
      return false;
    }
  }
  for (const char* flag : {"includeSubdomains", "secure", "httpOnly"}) {
    if (!absent_or(flag, &json::is_boolean)) return false;
  }
  return absent_or("expires", &json::is_number_integer);
}

}  // namespace

std::vector<std::string> cookie_lines(const json& stored) {
  std::vector<std::string> lines;
  if (!stored.contains("cookies") || !stored.at("cookies").is_array()) return lines;
  for (const auto& cookie : stored.at("cookies")) {
    if (is_stored_cookie(cookie)) lines.push_back(line_from_cookie(cookie));
  }
  return lines;
}

std::optional<json> cookie_from_line(std::string line) {
  bool http_only = line.rfind(HTTP_ONLY_PREFIX, 0) == 0;
  if (http_only) line.erase(0, HTTP_ONLY_PREFIX.size());
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  if (fields.size() == 6) fields.emplace_back();  // an empty value
  if (fields.size() != 7) return std::nullopt;
  long long expires = 0;
  const std::string& expiry = fields[4];
  auto [end, error] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), expires);
  if (error != std::errc() || end != expiry.data() + expiry.size()) return std::nullopt;
  return json{{"domain", fields[0]}, {"includeSubdomains", fields[1] == "TRUE"},
              {"path", fields[2]},   {"secure", fields[3] == "TRUE"},
              {"expires", expires},  {"name", fields[5]},
              {"value", fields[6]},  {"httpOnly", http_only}};
}

std::string line_from_cookie(const json& cookie) {
  std::string domain = cookie.value("domain", "");
  if (cookie.value("httpOnly", false)) domain = std::string(HTTP_ONLY_PREFIX) + domain;
  auto flag = [](bool value) { return value ? "TRUE" : "FALSE"; };
  return domain + "\t" + flag(cookie.value("includeSubdomains", false)) + "\t" + cookie.value("path", "/") + "\t" +
         flag(cookie.value("secure", false)) + "\t" + std::to_string(cookie.value("expires", 0LL)) + "\t" +
         cookie.value("name", "") + "\t" + cookie.value("value", "");
}

}  // namespace veltrano::shell
