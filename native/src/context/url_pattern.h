#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One component's pattern, compiled to a sequence of steps and matched by
// following every possible position at once: time linear in the text times
// the pattern's length, no recursion and no backtracking, so an address of
// any length gets an answer.
class ComponentPattern {
 public:
  // What one character may be.
  enum class CharClass { literal, any_but_line_break, not_dot, not_slash, digit };

  // nullopt for the regular-expression groups of the full syntax, which this
  // shell does not take, and for a trailing "\".
  static std::optional<ComponentPattern> compile(std::string_view pattern, CharClass segment);

  bool matches(std::string_view text) const;

 private:
  struct Step {
    CharClass accepts;
    char literal = 0;
    bool repeats = false;  // zero or more of `accepts`, else exactly one
  };
  static bool accepts(const Step& step, char c);

  std::vector<Step> steps_;
};

// A pattern in URL Pattern syntax: per component "*" matches anything but a
// line break, ":name" one segment (a host label, a path segment, a port's
// digits, or anything non-empty elsewhere), "\" makes the next character
// literal. A component the text leaves out matches anything, except the port
// (the default port only); an empty path or "/" matches any path.
class UrlPattern {
 public:
  static std::optional<UrlPattern> compile(std::string_view pattern);

  bool matches(const UrlParts& url) const;
  const std::string& text() const { return text_; }

 private:
  UrlPattern() = default;

  std::string text_;
  std::vector<ComponentPattern> components_;  // scheme, username, password, host, port, path, query, fragment
};

}  // namespace veltrano::context
