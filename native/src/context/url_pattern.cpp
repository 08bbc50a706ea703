/*
 * Breaks addresses and address patterns into eight components and matches them pair by pair. The
 * same split function reads both, so lower-casing, the default port and the path of a bare web
 * address come out alike on each side. UrlPattern::compile turns each component into a
 * ComponentPattern, a list of single-character steps, and UrlPattern::matches runs the eight lists
 * against the parts that split_url returned. The components carry no names after compiling, so
 * their order ties the two sides together.
 */
#include "context/url_pattern.h"

#include <algorithm>
#include <cctype>

namespace veltrano::context {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

struct Authority {
  std::string username, password, host, port;
  bool has_userinfo = false;
};

Authority split_authority(std::string_view authority) {
  Authority out;
  // The last "@" ends the user information and the first ":" inside it ends the user name, so
  // "u:p:q@h" gives user "u", password "p:q" and host "h".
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
  // A colon inside brackets belongs to an IPv6 address. In "[::1]:8080" the last colon follows the
  // "]" and starts the port; in "[::1]" it comes before the "]", so the port stays empty.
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

// Only the scheme is required. Without "//" after it there is no authority, and "mailto:a@b"
// yields scheme "mailto" and path "a@b".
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
  // The fragment is cut off before the query is looked for, because a "?" after "#" belongs to the
  // fragment: "/x?q=1#f?g" gives query "q=1" and fragment "f?g".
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
  if (special && out.has_authority && out.path.empty()) out.path.push_back('/');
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

// Translates the text left to right into steps. With the not_slash class, "/u/:id" becomes five
// steps: the literals "/", "u" and "/", then one character other than "/", then any number of
// them. The name itself is dropped, as nothing is captured. `segment` affects only ":name"; "*"
// uses its own class and therefore crosses dots and slashes.
std::optional<ComponentPattern> ComponentPattern::compile(std::string_view pattern, CharClass segment) {
  ComponentPattern compiled;
  auto is_name_start = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  auto is_name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '*') {
      compiled.steps_.push_back({CharClass::any_but_line_break, 0, true});
    } else if (c == ':' && i + 1 < pattern.size() && is_name_start(pattern[i + 1])) {
      while (i + 1 < pattern.size() && is_name_char(pattern[i + 1])) ++i;
      // One or more: one, then any number.
      compiled.steps_.push_back({segment, 0, false});
      compiled.steps_.push_back({segment, 0, true});
    } else if (c == '(' || c == ')' || c == '{' || c == '}') {
      return std::nullopt;
    } else {
      if (c == '\\') {
        if (++i == pattern.size()) return std::nullopt;
        c = pattern[i];
      }
      // A ":" with no letter or underscore after it also arrives here and is matched as a plain
      // colon.
      compiled.steps_.push_back({CharClass::literal, c, false});
    }
  }
  return compiled;
}

bool ComponentPattern::accepts(const Step& step, char c) {
  switch (step.accepts) {
    case CharClass::literal: return c == step.literal;
    case CharClass::any_but_line_break: return c != '\n' && c != '\r';
    case CharClass::not_dot: return c != '.';
    case CharClass::not_slash: return c != '/';
    case CharClass::digit: return c >= '0' && c <= '9';
  }
  return false;
}

// Keeps the set of reachable steps while reading the text once. For ":id" (one character, then a
// repeat) on "42", "4" reaches step 1 and, through the repeat, the end; "2" keeps both. On an
// empty text only step 0 is reachable, so the result is false.
bool ComponentPattern::matches(std::string_view text) const {
  // at[i]: the text read so far can end just before step i. A repeating step
  // may also match nothing, so it lets the next step start where it does.
  const std::size_t count = steps_.size();
  std::vector<char> at(count + 1, 0), next(count + 1, 0);
  // The ascending loop lets a mark set at i + 1 be seen in the same pass, so several repeating
  // steps in a row are all skipped at once.
  auto close = [&](std::vector<char>& states) {
    for (std::size_t i = 0; i < count; ++i) {
      if (states[i] && steps_[i].repeats) states[i + 1] = 1;
    }
  };
  at[0] = 1;
  close(at);
  for (char c : text) {
    std::fill(next.begin(), next.end(), 0);
    bool alive = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (!at[i] || !accepts(steps_[i], c)) continue;
      // A repeating step stays where it is to take more characters; the move past it is added by
      // close.
      next[steps_[i].repeats ? i : i + 1] = 1;
      alive = true;
    }
    if (!alive) return false;
    close(next);
    at.swap(next);
  }
  return at[count] != 0;
}

std::optional<UrlPattern> UrlPattern::compile(std::string_view text) {
  auto parts = split(text);
  if (!parts) return std::nullopt;
  const Authority& authority = parts->authority;
  std::string path = parts->path.empty() || parts->path == "/" ? "*" : parts->path;
  using CharClass = ComponentPattern::CharClass;
  // The order must equal that of `values` in UrlPattern::matches. Left-out user information, query
  // and fragment become "*", but a left-out port stays empty and so matches only an empty port.
  // Where user information is given without a password, as in "u@h", the password pattern is empty
  // and accepts only an address without one.
  const std::pair<std::string, CharClass> components[] = {
      {parts->scheme, CharClass::any_but_line_break},
      {authority.has_userinfo ? authority.username : "*", CharClass::any_but_line_break},
      {authority.has_userinfo ? authority.password : "*", CharClass::any_but_line_break},
      {authority.host, CharClass::not_dot},
      {normalized_port(parts->scheme, authority.port), CharClass::digit},
      {path, CharClass::not_slash},
      {parts->query.value_or("*"), CharClass::any_but_line_break},
      {parts->fragment.value_or("*"), CharClass::any_but_line_break},
  };
  UrlPattern compiled;
  compiled.text_ = std::string(text);
  for (const auto& [pattern, segment] : components) {
    auto component = ComponentPattern::compile(pattern, segment);
    if (!component) return std::nullopt;
    compiled.components_.push_back(std::move(*component));
  }
  return compiled;
}

bool UrlPattern::matches(const UrlParts& url) const {
  const std::string* values[] = {&url.scheme, &url.username, &url.password, &url.host,
                                 &url.port,   &url.path,     &url.query,    &url.fragment};
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (!components_[i].matches(*values[i])) return false;
  }
  return true;
}

}  // namespace veltrano::context
