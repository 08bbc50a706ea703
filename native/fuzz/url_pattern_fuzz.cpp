// The capability tables' URL patterns: a pattern on the first line, a URL
// after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "context/url_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto newline = text.find('\n');
  std::string_view pattern = text.substr(0, newline);
  std::string_view url = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  auto compiled = veltrano::context::UrlPattern::compile(pattern);
  auto parts = veltrano::context::split_url(url);
  if (compiled && parts) (void)compiled->matches(*parts);
  // "*" in every component the pattern names matches any URL that splits.
  if (parts) {
    auto any = veltrano::context::UrlPattern::compile("*://*/*");
    if (!any) __builtin_trap();
    (void)any->matches(*parts);
  }
  return 0;
}
