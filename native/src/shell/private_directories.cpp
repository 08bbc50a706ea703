#include "shell/private_directories.h"

#include <sys/stat.h>

namespace veltrano::shell {
namespace {

namespace fs = std::filesystem;

// Only the user reads, writes or enters what is created from now on.
constexpr mode_t PRIVATE_UMASK = 077;
constexpr fs::perms PRIVATE_FOLDER = fs::perms::owner_all;

Status make_private_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (!error) fs::permissions(folder, PRIVATE_FOLDER, error);
  if (error) return Error{"io", "cannot make " + folder.string() + " private: " + error.message()};
  return ok_status();
}

}  // namespace

Status make_directories_private(const AppDirectories& directories, const std::vector<fs::path>& inner) {
  ::umask(PRIVATE_UMASK);
  std::vector<fs::path> folders = {directories.data, directories.cache};
  folders.insert(folders.end(), inner.begin(), inner.end());
  for (const fs::path& folder : folders) {
    if (auto made = make_private_folder(folder); !made) return made;
  }
  return ok_status();
}

}  // namespace veltrano::shell
