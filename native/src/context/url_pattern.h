#pragma once

#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace veltrano::context {

// A URL split into the components a pattern is matched against. Scheme and
// host are lower case; a scheme's default port is written as "".
struct UrlParts {
  std::string scheme;  // without ":"
  std::string username;
  std::string password;
  std::string host;
  std::string port;
  std::string path;
  std::string query;     // without "?"
  std::string fragment;  // without "#"
};

// Splits an absolute URL; nullopt when it has no scheme.
std::optional<UrlParts> split_url(std::string_view url);

// "" for the scheme's default port, else the port as given.
std::string normalized_port(std::string_view scheme, std::string_view port);

// A pattern in URL Pattern syntax: per component "*" matches anything,
// ":name" one segment, "\" escapes. A component the text leaves out matches
// anything, except the port (the default port only); an empty path or "/"
// matches any path.
class UrlPattern {
 public:
  static std::optional<UrlPattern> compile(std::string_view pattern);

  bool matches(const UrlParts& url) const;
  const std::string& text() const { return text_; }

 private:
  UrlPattern() = default;

  std::string text_;
  std::regex scheme_, username_, password_, host_, port_, path_, query_, fragment_;
};

}  // namespace veltrano::context
