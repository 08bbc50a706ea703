#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrano::shell {

// Base64 with the standard alphabet and padding (RFC 4648, section 4).
std::string base64_encode(std::string_view bytes);

// nullopt unless `text` is such Base64 as a whole: its length a multiple of
// four, nothing outside the alphabet, "=" only as the last one or two
// characters.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace veltrano::shell
