#include "context/url_pattern.h"

#include <algorithm>
#include <cctype>

namespace veltrano::context {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Turns one component pattern into a regular expression; nullopt for the
// regular-expression groups of the full syntax, which this shell does not take.
std::optional<std::regex> component_regex(std::string_view pattern, const char* segment) {
  std::string expression;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '*') {
      expression += ".*";
    } else if (c == ':' && i + 1 < pattern.size() && (std::isalpha(static_cast<unsigned char>(pattern[i + 1])) ||
                                                       pattern[i + 1] == '_')) {
      while (i + 1 < pattern.size() &&
             (std::isalnum(static_cast<unsigned char>(pattern[i + 1])) || pattern[i + 1] == '_')) {
        ++i;
      }
      expression += segment;
    } else if (c == '(' || c == ')' || c == '{' || c == '}') {
      return std::nullopt;
    } else {
      if (c == '\\') {
        if (++i == pattern.size()) return std::nullopt;
        c = pattern[i];
      }
      if (std::string_view("^$.|?+[]\\/").find(c) != std::string_view::npos) expression += '\\';
      expression += c;
    }
  }
  return std::regex(expression, std::regex::ECMAScript | std::regex::optimize);
}

struct Authority {
  std::string username, password, host, port;
  bool has_userinfo = false;
};

Authority split_authority(std::string_view authority) {
  Authority out;
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    out.has_userinfo = true;
    std::string_view userinfo = authority.substr(0, at);
    auto colon = userinfo.find(':');
    out.username = std::string(userinfo.substr(0, colon));
    if (colon != std::string_view::npos) out.password = std::string(userinfo.substr(colon + 1));
    authority.remove_prefix(at + 1);
  }
  auto bracket = authority.rfind(']');
  auto colon = authority.rfind(':');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    out.port = std::string(authority.substr(colon + 1));
    authority = authority.substr(0, colon);
  }
  out.host = lower(authority);
  return out;
}

struct Split {
  std::string scheme;
  bool has_authority = false;
  Authority authority;
  std::string path;
  std::optional<std::string> query, fragment;
};

std::optional<Split> split(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  Split out;
  out.scheme = lower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    auto end = rest.find_first_of("/?#");
    out.has_authority = true;
    out.authority = split_authority(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    out.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    out.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  out.path = std::string(rest);
  // Addresses of the web's own schemes always have a path.
  bool special = out.scheme == "http" || out.scheme == "https" || out.scheme == "ws" || out.scheme == "wss";
  if (special && out.has_authority && out.path.empty()) out.path = "/";
  return out;
}

}  // namespace

std::string normalized_port(std::string_view scheme, std::string_view port) {
  if ((scheme == "https" && port == "443") || (scheme == "http" && port == "80")) return "";
  return std::string(port);
}

std::optional<UrlParts> split_url(std::string_view url) {
  auto parts = split(url);
  if (!parts) return std::nullopt;
  return UrlParts{parts->scheme,
                  parts->authority.username,
                  parts->authority.password,
                  parts->authority.host,
                  normalized_port(parts->scheme, parts->authority.port),
                  parts->path,
                  parts->query.value_or(""),
                  parts->fragment.value_or("")};
}

std::optional<UrlPattern> UrlPattern::compile(std::string_view text) {
  auto parts = split(text);
  if (!parts) return std::nullopt;
  const Authority& authority = parts->authority;
  std::string path = parts->path.empty() || parts->path == "/" ? "*" : parts->path;
  struct Component {
    std::regex* target;
    std::string pattern;
    const char* segment;
  };
  UrlPattern compiled;
  compiled.text_ = std::string(text);
  Component components[] = {
      {&compiled.scheme_, parts->scheme, ".+"},
      {&compiled.username_, authority.has_userinfo ? authority.username : "*", ".+"},
      {&compiled.password_, authority.has_userinfo ? authority.password : "*", ".+"},
      {&compiled.host_, authority.host, "[^.]+"},
      {&compiled.port_, normalized_port(parts->scheme, authority.port), "[0-9]+"},
      {&compiled.path_, path, "[^/]+"},
      {&compiled.query_, parts->query.value_or("*"), ".+"},
      {&compiled.fragment_, parts->fragment.value_or("*"), ".+"},
  };
  for (Component& component : components) {
    auto expression = component_regex(component.pattern, component.segment);
    if (!expression) return std::nullopt;
    *component.target = std::move(*expression);
  }
  return compiled;
}

bool UrlPattern::matches(const UrlParts& url) const {
  return std::regex_match(url.scheme, scheme_) && std::regex_match(url.username, username_) &&
         std::regex_match(url.password, password_) && std::regex_match(url.host, host_) &&
         std::regex_match(url.port, port_) && std::regex_match(url.path, path_) &&
         std::regex_match(url.query, query_) && std::regex_match(url.fragment, fragment_);
}

}  // namespace veltrano::context
