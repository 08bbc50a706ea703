#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

#include "shell/result.h"

namespace veltrano::shell {

// JSON from outside the process (page messages, the update feed, store
// files) may nest arrays and objects this deep and no deeper. Copying and
// writing a value recurse once per level, so an unbounded depth would
// exhaust the stack; nothing this system exchanges comes near the limit.
inline constexpr std::size_t MAX_JSON_DEPTH = 128;

inline constexpr const char* JSON_TOO_DEEP = "json_too_deep";
inline constexpr const char* JSON_SYNTAX = "json_syntax";

// Parses JSON text nested at most MAX_JSON_DEPTH levels. A deeper text is
// refused (code JSON_TOO_DEEP) before any value is built; malformed text
// gives JSON_SYNTAX.
Result<nlohmann::json> parse_json_within_limits(std::string_view text);

}  // namespace veltrano::shell
