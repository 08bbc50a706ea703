/*
 * Reads a release folder's marker line by line, giving nullopt when either of the first two lines
 * cannot be read.
 */
#include "shell/services/updater/bundle_marker.h"

#include <fstream>

namespace veltrano::shell {

std::optional<BundleMarker> read_bundle_marker(const std::filesystem::path& folder) {
  std::ifstream file(folder / BUNDLE_MARKER_FILE);
  BundleMarker marker;
  std::string program;
  if (!file || !std::getline(file, marker.identifier) || !std::getline(file, program)) return std::nullopt;
  marker.program = std::filesystem::path(program).lexically_normal();
  // Normalising has moved any climb to the front ("bin/../../x" is now "../x"), so the first
  // component alone shows it.
  if (program.empty() || marker.program.is_absolute() || *marker.program.begin() == "..") return std::nullopt;
  marker.files = {BUNDLE_MARKER_FILE, marker.program.string()};
  for (std::string line; std::getline(file, line);) {
    if (!line.empty()) marker.files.insert(line);
  }
  return marker;
}

}  // namespace veltrano::shell
