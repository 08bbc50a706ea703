/*
 * Judges addresses by text alone: the main frame's rule asks is_app_page, while the rule for any
 * frame compares the scheme with a fixed list.
 */
#include "shell/navigation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "shell/app_origin.h"

namespace veltrano::shell {
namespace {

// The scheme up to and including ":", lower-cased; empty when there is none.
std::string scheme_of(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "";
  std::string scheme(url.substr(0, colon + 1));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

}  // namespace

MainFrameNavigation main_frame_navigation(std::string_view url) {
  return is_app_page(url) ? MainFrameNavigation::Show : MainFrameNavigation::Refuse;
}

bool may_start_navigation(std::string_view url) {
  static constexpr std::array<std::string_view, 5> SCHEMES = {"app:", "http:", "https:", "data:", "blob:"};
  if (url == "about:srcdoc") return true;
  std::string scheme = scheme_of(url);
  return std::find(SCHEMES.begin(), SCHEMES.end(), scheme) != SCHEMES.end();
}

}  // namespace veltrano::shell
