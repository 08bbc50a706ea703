/*
 * Validates label patterns and matches whole texts against them, working on the pattern string
 * itself each time. Glob::compile refuses malformed syntax up front, so match_from can step
 * through classes and escapes without checking for an unclosed "[" or a trailing backslash. Both
 * take the end of a class from class_length, which keeps them in agreement about where it stops.
 */
#include "context/glob.h"

namespace veltrano::context {
namespace {

// Length of the class starting at pattern[at] == '[' including "]", or 0
// when it is not closed.
std::size_t class_length(std::string_view pattern, std::size_t at) {
  std::size_t end = at + 1;
  if (end < pattern.size() && pattern[end] == '!') ++end;
  if (end < pattern.size() && pattern[end] == ']') ++end;  // a leading "]" is literal
  while (end < pattern.size() && pattern[end] != ']') ++end;
  return end < pattern.size() ? end - at + 1 : 0;
}

bool class_matches(std::string_view body, char c) {
  bool negated = !body.empty() && body.front() == '!';
  if (negated) body.remove_prefix(1);
  bool found = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    // A "-" forms a range only between two characters: "a-z" is a range, while the "-" in "az-"
    // stands for itself.
    if (i + 2 < body.size() && body[i + 1] == '-') {
      if (body[i] <= c && c <= body[i + 2]) found = true;
      i += 2;
    } else if (body[i] == c) {
      found = true;
    }
  }
  return found != negated;
}

bool match_from(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star_p = std::string_view::npos;
  std::size_t star_t = 0;
  while (t < text.size()) {
    bool advanced = false;
    if (p < pattern.size()) {
      char c = pattern[p];
      if (c == '*') {
        // The star first takes nothing, and the place to resume is kept. For "a*bc" on "abbc" the
        // first try fails at the second "b"; the star then takes one "b" and the rest matches.
        star_p = ++p;
        star_t = t;
        continue;
      }
      if (c == '?') {
        ++p, ++t, advanced = true;
      } else if (c == '[') {
        std::size_t length = class_length(pattern, p);
        if (class_matches(pattern.substr(p + 1, length - 2), text[t])) p += length, ++t, advanced = true;
      } else {
        if (c == '\\') ++p;
        if (pattern[p] == text[t]) ++p, ++t, advanced = true;
      }
    }
    if (advanced) continue;
    if (star_p == std::string_view::npos) return false;
    // Only the latest star is retried, since widening an earlier one could not reach a match that
    // this one misses.
    p = star_p;
    t = ++star_t;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::optional<Glob> Glob::compile(std::string_view pattern) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      if (++i == pattern.size()) return std::nullopt;
    } else if (pattern[i] == '[') {
      std::size_t length = class_length(pattern, i);
      if (length == 0) return std::nullopt;
      i += length - 1;
    }
  }
  return Glob(std::string(pattern));
}

bool Glob::matches(std::string_view text) const { return match_from(pattern_, text); }

}  // namespace veltrano::context
