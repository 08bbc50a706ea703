// The HTTP service's cookie file, as any text on disk: the lines it gives
// libcurl, and those lines read back as libcurl lists them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/net/cookie_lines.h"
#include "shell/services/store/store_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrano::shell;
  auto stored = parse_store_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!stored) return 0;
  for (const std::string& line : cookie_lines(*stored)) {
    if (auto cookie = cookie_from_line(line)) (void)line_from_cookie(*cookie);
  }
  return 0;
}
