/*
 * Converts cookies between the JSON of the cookie file and the tab-separated lines of libcurl's
 * cookie list. Reading is strict: a CookieReader checks each field's type, and one bad field fails
 * the whole file rather than dropping its cookie. The way back, from a line to JSON, judges each
 * line by itself and answers nullopt for one that does not fit.
 */
#include "shell/net/cookie_file.h"

#include <charconv>
#include <cstdint>

#include "shell/services/store/store_file.h"

namespace veltrano::shell {
namespace {

using nlohmann::json;

constexpr std::string_view HTTP_ONLY_PREFIX = "#HttpOnly_";

Error corrupt(std::size_t index, const std::string& what) {
  return Error{"corrupt", "cookie " + std::to_string(index) + " " + what};
}

// A field of one cookie, of the type it must have, or its default.
struct CookieReader {
  const json& cookie;
  std::size_t index;
  std::optional<Error> failure;

  std::string text(const char* name, const char* fallback) {
    auto found = cookie.find(name);
    if (found == cookie.end()) return fallback;
    if (!found->is_string()) return fail(name, "is not a text"), "";
    const std::string& value = found->get_ref<const std::string&>();
    // The explicit length 4 keeps the NUL in the searched set; a bare literal would end before it.
    if (value.find_first_of(std::string_view("\t\r\n\0", 4)) != std::string::npos) {
      return fail(name, "holds a tab, a line break or a NUL"), "";
    }
    return value;
  }
  bool flag(const char* name) {
    auto found = cookie.find(name);
    if (found == cookie.end()) return false;
    if (!found->is_boolean()) return fail(name, "is not true or false"), false;
    return found->get<bool>();
  }
  std::int64_t integer(const char* name) {
    auto found = cookie.find(name);
    if (found == cookie.end()) return 0;
    // The JSON library keeps unsigned numbers as a kind of their own, so the range is checked
    // before the cast. 9223372036854775808 is one too large: it falls through to the next test,
    // which refuses it, as it does 1.5.
    if (found->is_number_unsigned() && found->get<std::uint64_t>() <= INT64_MAX) {
      return static_cast<std::int64_t>(found->get<std::uint64_t>());
    }
    if (!found->is_number_integer() || found->is_number_unsigned()) return fail(name, "is not an integer"), 0;
    return found->get<std::int64_t>();
  }
  void fail(const char* name, const std::string& what) {
    // Keeps the failure recorded first; the readers go on returning placeholder values after it.
    if (!failure) failure = corrupt(index, std::string("`") + name + "` " + what);
  }
};

}  // namespace

Result<std::vector<std::string>> cookie_lines_from_file(const json& stored) {
  std::vector<std::string> lines;
  if (!stored.is_object()) return Error{"corrupt", "it is not a JSON object"};
  auto list = stored.find("cookies");
  if (list == stored.end()) return lines;
  if (!list->is_array()) return Error{"corrupt", "`cookies` is not a list"};
  for (std::size_t index = 0; index < list->size(); ++index) {
    const json& cookie = (*list)[index];
    if (!cookie.is_object()) return corrupt(index, "is not an object");
    CookieReader read{cookie, index, std::nullopt};
    std::string domain = read.text("domain", "");
    if (read.flag("httpOnly")) domain = std::string(HTTP_ONLY_PREFIX) + domain;
    auto yes_no = [](bool value) { return value ? "TRUE" : "FALSE"; };
    // With domain "a.org", name "n", value "v" and httpOnly true, the line is "#HttpOnly_a.org",
    // FALSE, "/", FALSE, 0, "n", "v", joined by tabs. Expiry 0 marks a session cookie to libcurl.
    std::string line = domain + "\t" + yes_no(read.flag("includeSubdomains")) + "\t" + read.text("path", "/") + "\t" +
                       yes_no(read.flag("secure")) + "\t" + std::to_string(read.integer("expires")) + "\t" +
                       read.text("name", "") + "\t" + read.text("value", "");
    // Checked only once every field has been read, and before the line is stored, so a line built
    // from placeholders never gets out.
    if (read.failure) return *read.failure;
    lines.push_back(std::move(line));
  }
  return lines;
}

Result<std::vector<std::string>> cookie_lines_from_text(std::string_view text) {
  auto stored = parse_store_text(text);
  if (!stored) return stored.error();
  return cookie_lines_from_file(*stored);
}

std::optional<json> cookie_from_line(std::string_view line) {
  bool http_only = line.starts_with(HTTP_ONLY_PREFIX);
  if (http_only) line.remove_prefix(HTTP_ONLY_PREFIX.size());
  std::vector<std::string_view> fields;
  // Keeps empty fields, so positions hold: two tabs in a row give an empty field between them, and
  // a trailing tab an empty last one.
  for (std::size_t start = 0;;) {
    std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() == 6) fields.emplace_back();  // an empty value
  if (fields.size() != 7) return std::nullopt;
  std::int64_t expires = 0;
  auto [end, error] = std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), expires);
  // The number must fill the field: "12x" stops early, and an empty or overflowing one sets the
  // error.
  if (error != std::errc() || end != fields[4].data() + fields[4].size()) return std::nullopt;
  return json{{"domain", std::string(fields[0])},
              {"includeSubdomains", fields[1] == "TRUE"},
              {"path", std::string(fields[2])},
              {"secure", fields[3] == "TRUE"},
              {"expires", expires},
              {"name", std::string(fields[5])},
              {"value", std::string(fields[6])},
              {"httpOnly", http_only}};
}

}  // namespace veltrano::shell
