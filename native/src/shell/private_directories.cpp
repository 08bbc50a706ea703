#include "shell/private_directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltrano::shell {
namespace {

namespace fs = std::filesystem;

// Only the user reads, writes or enters what is created from now on.
constexpr mode_t PRIVATE_UMASK = 077;

Error not_private(const fs::path& folder, const std::string& why) {
  return Error{"not_private", "cannot make " + folder.string() + " private: " + why};
}

// Created, or looked at and tightened: a folder of another user (whose
// owner could open it again, and which root could otherwise chmod) or
// something that is not a folder is refused as it is.
Status make_private_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return not_private(folder, error.message());
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return not_private(folder, std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return not_private(folder, "it is not a folder");
  if (info.st_uid != ::geteuid()) return not_private(folder, "it belongs to another user");
  if (::chmod(folder.c_str(), S_IRWXU) != 0) return not_private(folder, std::strerror(errno));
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
