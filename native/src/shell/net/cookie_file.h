#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace veltrano::shell {

// The cookie file's contents, {"cookies": [cookie, …]}, as the lines of
// libcurl's cookie list (the Netscape layout) that load them. Each cookie is
// an object whose fields, where present, have their own type: "domain",
// "path", "name" and "value" texts without a tab, a line break or a NUL
// (which would cut or shift libcurl's line), "includeSubdomains", "secure"
// and "httpOnly" booleans, "expires" an integer. A missing field takes its
// default; anything else makes the whole file corrupt: the error says what.
Result<std::vector<std::string>> cookie_lines_from_file(const nlohmann::json& stored);

// The same from the file's text.
Result<std::vector<std::string>> cookie_lines_from_text(std::string_view text);

// One line of libcurl's cookie list as the file keeps it; nullopt for a line
// that is not a cookie.
std::optional<nlohmann::json> cookie_from_line(std::string_view line);

}  // namespace veltrano::shell
