#pragma once

#include <string_view>

namespace veltrano::shell {

// The application's own pages are served under this scheme and origin.
inline constexpr std::string_view APP_SCHEME = "app";
inline constexpr std::string_view APP_ORIGIN = "app://localhost";

// True for an address on the application's own origin (and nothing that
// merely starts with the same letters, such as "app://localhost.example").
inline bool is_app_page(std::string_view url) {
  if (url.substr(0, APP_ORIGIN.size()) != APP_ORIGIN) return false;
  return url.size() == APP_ORIGIN.size() ||
         std::string_view("/?#").find(url[APP_ORIGIN.size()]) != std::string_view::npos;
}

}  // namespace veltrano::shell
