// The update feed's answer, and the version order it is compared by: the
// whole input is the manifest; its first two lines are also two versions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "context/app_config.h"
#include "shell/services/updater/updater.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrano::shell;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (auto release = parse_release_manifest(text)) {
    // A manifest that passes names its download by its version.
    if (release->version.size() > MAX_RELEASE_VERSION_BYTES || !veltrano::context::parse_semver(release->version))
      __builtin_trap();
    (void)is_newer_version(release->version, "0.2.12");
  }
  auto newline = text.find('\n');
  std::string first = text.substr(0, newline);
  std::string second = newline == std::string::npos ? std::string() : text.substr(newline + 1);
  second = second.substr(0, second.find('\n'));
  // Precedence is an order: never newer both ways, never newer than itself.
  if (is_newer_version(first, second) && is_newer_version(second, first)) __builtin_trap();
  if (is_newer_version(first, first)) __builtin_trap();
  return 0;
}
