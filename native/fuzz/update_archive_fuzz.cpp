// An update archive's entries (paths, links, sizes, kinds), as the
// installer checks them before it writes anything; a tar archive, plain or
// gzip-compressed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/services/updater/bundle_installer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrano::shell;
  // Small limits, so that the fuzzer meets each of them.
  static const ArchiveLimits limits = [] {
    ArchiveLimits l;
    l.max_unpacked_bytes = 1 << 20;
    l.max_entries = 64;
    l.max_depth = 8;
    return l;
  }();
  (void)check_archive_entries(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  return 0;
}
