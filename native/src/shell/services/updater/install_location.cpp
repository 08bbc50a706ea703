#include "shell/services/updater/install_location.h"

#include <unistd.h>

namespace veltrano::shell {
namespace {

namespace fs = std::filesystem;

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

// Replacing a folder means writing in it and renaming it in its parent.
bool can_replace(const fs::path& folder) { return can_write(folder) && can_write(folder.parent_path()); }

}  // namespace

Status InstallLocation::replace_permitted() const {
  if (!is_bundle) {
    return Error{"install", target.directory.string() + " is not a Veltrano release folder: it is not replaced"};
  }
  if (!writable) return Error{"install", target.directory.string() + " cannot be changed by this user"};
  return ok_status();
}

Status folder_replace_permitted(const fs::path& folder, const std::string& identifier) {
  InstallLocation location;
  location.target.directory = folder;
  auto marker = read_bundle_marker(folder);
  location.is_bundle = marker && marker->identifier == identifier && holds_only(folder, marker->files);
  location.writable = can_replace(folder);
  return location.replace_permitted();
}

InstallLocation locate_installation(const fs::path& executable, const std::string& identifier) {
  InstallLocation location;
  location.target = InstallTarget{executable.parent_path(), executable.filename().string()};
  fs::path folder = executable.parent_path();
  for (int depth = 0; depth < MAX_PROGRAM_DEPTH && folder.has_relative_path(); ++depth, folder = folder.parent_path()) {
    auto marker = read_bundle_marker(folder);
    if (!marker || marker->identifier != identifier || folder / marker->program != executable) continue;
    location.target = InstallTarget{folder, marker->program.string()};
    location.is_bundle = holds_only(folder, marker->files);
    break;
  }
  location.writable = can_replace(location.target.directory);
  return location;
}

}  // namespace veltrano::shell
