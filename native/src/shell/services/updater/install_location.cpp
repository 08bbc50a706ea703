#include "shell/services/updater/install_location.h"

#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>

namespace veltrano::shell {
namespace {

namespace fs = std::filesystem;

// The files the marker lists (the marker among them), or nullopt when the
// folder carries no marker for `identifier`.
std::optional<std::set<std::string>> listed_files(const fs::path& folder, const std::string& identifier) {
  std::ifstream marker(folder / BUNDLE_MARKER_FILE);
  std::string line;
  if (!marker || !std::getline(marker, line) || line != identifier) return std::nullopt;
  std::set<std::string> files{BUNDLE_MARKER_FILE};
  while (std::getline(marker, line)) {
    if (!line.empty()) files.insert(line);
  }
  return files;
}

// Every entry but a directory is one the marker lists, so replacing the
// folder deletes only what a release put there. Links are entries of their
// own and are not followed.
bool holds_only(const fs::path& folder, const std::set<std::string>& files) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->symlink_status(error).type() == fs::file_type::directory) continue;
    if (!files.count(it->path().lexically_relative(folder).string())) return false;
  }
  return !error;
}

bool can_write(const fs::path& path) { return access(path.c_str(), W_OK) == 0; }

}  // namespace

Status InstallLocation::replace_permitted() const {
  if (!is_bundle) {
    return Error{"install", target.directory.string() + " is not a Veltrano release folder: it is not replaced"};
  }
  if (!writable) return Error{"install", target.directory.string() + " cannot be changed by this user"};
  return ok_status();
}

namespace {

InstallLocation location_of(const fs::path& folder, const std::string& executable_name, const std::string& identifier) {
  InstallLocation location;
  location.target = InstallTarget{folder, executable_name};
  auto files = listed_files(folder, identifier);
  location.is_bundle = files && files->count(executable_name) && holds_only(folder, *files);
  location.writable = can_write(folder) && can_write(folder.parent_path());
  return location;
}

}  // namespace

Status folder_replace_permitted(const fs::path& folder, const std::string& executable_name,
                                const std::string& identifier) {
  return location_of(folder, executable_name, identifier).replace_permitted();
}

InstallLocation locate_installation(const fs::path& executable, const std::string& identifier) {
  return location_of(executable.parent_path(), executable.filename().string(), identifier);
}

}  // namespace veltrano::shell
