#pragma once
// Ordered JSON everywhere: column order and query-parameter order are observable on the wire.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace standin {

using Json = nlohmann::ordered_json;

// Parses without throwing; nullopt on malformed input.
inline std::optional<Json> parse_json(const std::string& text) {
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Serialises for the wire; bytes that are not UTF-8 (say, from a percent-decoded query echoed in
// an error message) become U+FFFD instead of throwing.
inline std::string to_wire(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

inline std::string json_text(const Json& j, const char* key, const std::string& fallback = {}) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return fallback;
  return it->get<std::string>();
}

}  // namespace standin
