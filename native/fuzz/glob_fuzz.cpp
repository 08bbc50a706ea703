// The capability tables' window and web view label globs: a pattern on the
// first line, a label after it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context/glob.h"

namespace {

bool has_special(std::string_view text) { return text.find_first_of("*?[\\") != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto newline = text.find('\n');
  std::string_view pattern = text.substr(0, newline);
  std::string_view label = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  if (auto glob = veltrano::context::Glob::compile(pattern)) (void)glob->matches(label);
  // A label without special characters is a pattern that matches itself.
  if (!has_special(label)) {
    auto literal = veltrano::context::Glob::compile(label);
    if (!literal || !literal->matches(label)) __builtin_trap();
  }
  return 0;
}
