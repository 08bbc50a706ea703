#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace veltrano::shell {

// Every release bundle carries this file in its folder: the application's
// identifier on the first line, the path of its program on the second, then
// the path of each file the bundle ships, one a line; paths are relative to
// the folder.
inline constexpr const char* BUNDLE_MARKER_FILE = ".veltrano-bundle";

struct BundleMarker {
  std::string identifier;
  std::filesystem::path program;
  std::set<std::string> files;  // the marker and the program among them
};

// The marker in `folder`, or nullopt when there is none or its program is
// not a relative path that stays inside the folder.
std::optional<BundleMarker> read_bundle_marker(const std::filesystem::path& folder);

}  // namespace veltrano::shell
