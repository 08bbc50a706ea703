/*
 * Reads and writes version numbers. Parsing works from the right end inwards: build metadata is
 * cut off first, then the pre-release, and what is left must be three numbers. Each piece is
 * checked as it is cut, so a bad one ends the parse with nullopt.
 */
#include "context/app_config.h"

#include <charconv>

namespace veltrano::context {
namespace {

bool parse_number(std::string_view text, std::uint64_t& out) {
  // A lone "0" passes, "01" does not.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // A number too large for 64 bits sets the error, and text left over, as in "1a", leaves end
  // short of the last character.
  return error == std::errc() && end == text.data() + text.size();
}

// Dot-separated, non-empty identifiers of ASCII letters, digits and "-"; in
// a pre-release, an all-digit identifier has no leading zero.
bool valid_identifiers(std::string_view text, bool numbers_strict) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('.', start);
    std::string_view identifier = text.substr(start, end == std::string_view::npos ? end : end - start);
    // Catches "a..b" and also a trailing dot: for "a." the next start equals the length, where
    // substr gives an empty view.
    if (identifier.empty()) return false;
    bool digits_only = true;
    for (char c : identifier) {
      bool digit = c >= '0' && c <= '9';
      bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!digit && !letter && c != '-') return false;
      digits_only = digits_only && digit;
    }
    // With strict numbers "rc.01" is refused, while "rc.0" and "rc.01a" pass; build metadata may
    // hold "001".
    if (numbers_strict && digits_only && identifier.size() > 1 && identifier.front() == '0') return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

std::string SemVer::to_string() const {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  return text;
}

std::optional<SemVer> parse_semver(const std::string& text) {
  std::string_view rest(text);
  SemVer version;
  // The plus must be looked for before the dash, since build metadata may contain dashes: in
  // "1.2.3+a-b" there is no pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    if (!valid_identifiers(version.build, /*numbers_strict=*/false)) return std::nullopt;
    rest = rest.substr(0, plus);
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(rest.substr(dash + 1));
    if (!valid_identifiers(version.pre_release, /*numbers_strict=*/true)) return std::nullopt;
    rest = rest.substr(0, dash);
  }
  auto first = rest.find('.');
  auto second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  if (!parse_number(rest.substr(0, first), version.major) ||
      !parse_number(rest.substr(first + 1, second - first - 1), version.minor) ||
      !parse_number(rest.substr(second + 1), version.patch)) {
    return std::nullopt;
  }
  return version;
}

}  // namespace veltrano::context
