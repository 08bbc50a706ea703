#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace veltrano::shell {

// JSON from outside the process (page messages, the update feed, store
// files) may nest arrays and objects this deep and no deeper. Copying and
// writing a value recurse once per level, so an unbounded depth would
// exhaust the stack; nothing this system exchanges comes near the limit.
inline constexpr std::size_t MAX_JSON_DEPTH = 128;

// One page message carries at most this many bytes of text (its strings and
// names, and the bytes of byte payloads) and this many values (every number,
// text, list and object, and each byte of a byte payload that the engine
// hands over element by element). The engine converts a message value by
// value on the page's own thread before the shell can look at it, so the cap
// keeps one message from stalling the window. Real commands stay far below:
// the largest, a store write or an HTTP request body, holds some kilobytes.
inline constexpr std::size_t MAX_MESSAGE_BYTES = 4 * 1024 * 1024;
inline constexpr std::size_t MAX_MESSAGE_VALUES = 65'536;
// What a message over the cap is answered with.
std::string message_too_large_text();
// What JSON nested past MAX_JSON_DEPTH is refused with.
std::string json_too_deep_text();

inline constexpr const char* JSON_TOO_DEEP = "json_too_deep";
inline constexpr const char* JSON_SYNTAX = "json_syntax";

// Parses JSON text nested at most MAX_JSON_DEPTH levels. A deeper text is
// refused (code JSON_TOO_DEEP) before any value is built; malformed text
// gives JSON_SYNTAX.
Result<nlohmann::json> parse_json_within_limits(std::string_view text);

}  // namespace veltrano::shell
