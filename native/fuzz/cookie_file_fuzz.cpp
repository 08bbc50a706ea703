// The HTTP service's cookie file, as any text on disk: the lines it gives
// libcurl, and those lines read back as the jar reads libcurl's list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/net/cookie_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrano::shell;
  auto lines = cookie_lines_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!lines) return 0;
  for (const std::string& line : *lines) {
    // Every line the file gives is one cookie, and that cookie stored again
    // gives the same line: nothing shifts a field on the way round.
    auto cookie = cookie_from_line(line);
    if (!cookie) __builtin_trap();
    auto again = cookie_lines_from_file(nlohmann::json{{"cookies", {*cookie}}});
    if (!again || again->size() != 1 || again->front() != line) __builtin_trap();
  }
  return 0;
}
