#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace standin {

std::string base64_encode(std::string_view bytes);     // standard alphabet, padded
std::string base64url_encode(std::string_view bytes);  // URL alphabet, unpadded
std::optional<std::string> base64url_decode(std::string_view text);

std::string percent_encode(std::string_view text);  // RFC 3986 unreserved kept
std::string percent_decode(std::string_view text, bool plus_as_space);

std::string to_lower(std::string_view text);
std::string trim(std::string_view text);

// 8-4-4-4-12 hexadecimal digits, either case.
bool is_uuid(std::string_view text);

}  // namespace standin
