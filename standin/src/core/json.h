#pragma once
// Ordered JSON everywhere: column order and query-parameter order are observable on the wire.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace standin {

using Json = nlohmann::ordered_json;

// Deeper input is refused before it is parsed: copying and writing a value recurse once per
// level, so a body nested some ten thousand levels would overflow a worker thread's stack.
constexpr int MAX_JSON_DEPTH_LEVELS = 512;

// Whether objects and lists nest deeper than the limit anywhere in the text (brackets inside
// strings do not count).
inline bool nests_too_deep(std::string_view text) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > MAX_JSON_DEPTH_LEVELS) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Parses without throwing. Errors: code "too_deep" with the reason as message, or "malformed".
inline Result<Json> read_json(std::string_view text) {
  if (nests_too_deep(text))
    return make_error(400, "too_deep", "nested deeper than " + std::to_string(MAX_JSON_DEPTH_LEVELS) + " levels");
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return make_error(400, "malformed", "malformed JSON");
  return j;
}

// Parses without throwing; nullopt on malformed or too deeply nested input.
inline std::optional<Json> parse_json(std::string_view text) {
  auto parsed = read_json(text);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

// Why a route refuses a body it cannot read: the reason when it nested too deep, else empty
// (the route's own words for malformed JSON say enough).
inline std::string bad_json_reason(const Result<Json>& parsed) {
  return !parsed && parsed.error().code == "too_deep" ? parsed.error().message : std::string();
}

// A route's own bad-JSON message, followed by the reason when there is one.
inline std::string bad_json_message(const std::string& message, const Result<Json>& parsed) {
  std::string reason = bad_json_reason(parsed);
  return reason.empty() ? message : message + ": " + reason;
}

// Serialises for the wire; bytes that are not UTF-8 (say, from a percent-decoded query echoed in
// an error message) become U+FFFD instead of throwing.
inline std::string to_wire(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

inline std::string json_text(const Json& j, const char* key, const std::string& fallback = {}) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return fallback;
  return it->get<std::string>();
}

}  // namespace standin
