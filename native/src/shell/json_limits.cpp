#include "shell/json_limits.h"

#include <algorithm>
#include <string>

namespace veltrano::shell {
namespace {

// The deepest nesting of arrays and objects in the text, counted without
// building anything; brackets inside strings do not count. Stops as soon as
// the limit is passed.
std::size_t nesting_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::string message_too_large_text() {
  return "the message is larger than the bridge's limit of " + std::to_string(MAX_MESSAGE_BYTES) + " bytes and " +
         std::to_string(MAX_MESSAGE_VALUES) + " values";
}

std::string json_too_deep_text() { return "JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels"; }

Result<nlohmann::json> parse_json_within_limits(std::string_view text) {
  if (nesting_depth(text, MAX_JSON_DEPTH) > MAX_JSON_DEPTH) return Error{JSON_TOO_DEEP, json_too_deep_text()};
  auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return Error{JSON_SYNTAX, "invalid JSON"};
  return value;
}

}  // namespace veltrano::shell
