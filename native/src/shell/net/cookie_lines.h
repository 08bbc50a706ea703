#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace veltrano::shell {

// The cookie file's shape: {"cookies": [{"domain", "includeSubdomains",
// "path", "secure", "expires", "name", "value", "httpOnly"}, ...]}, each
// cookie one line of libcurl's cookie list (the Netscape layout) as JSON.

// The lines to hand libcurl for the cookies of a stored cookie file; a
// cookie with a field of another type is left out.
std::vector<std::string> cookie_lines(const nlohmann::json& stored);

// One line of libcurl's cookie list as JSON; nullopt when it is not one.
std::optional<nlohmann::json> cookie_from_line(std::string line);
std::string line_from_cookie(const nlohmann::json& cookie);

}  // namespace veltrano::shell
