#include "shell/services/updater/install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace veltrano::shell {
namespace {

// The path changing under the lock this often means it is not an installation.
constexpr int MAX_LOCK_ATTEMPTS = 8;

}  // namespace

Result<InstallLock> InstallLock::acquire(const std::filesystem::path& installed_folder) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(installed_folder, error).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();  // written with a final "/"
  for (int attempt = 0; attempt < MAX_LOCK_ATTEMPTS; ++attempt) {
    // Each acquisition opens the folder anew: a lock taken through another
    // open of it, in this process or another, excludes this one.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Error{"install", "cannot lock " + folder.string() + ": " + std::strerror(errno)};
    int locked = 0;
    do {
      locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      int cause = errno;
      ::close(fd);
      if (cause == EWOULDBLOCK) {
        return Error{INSTALL_BUSY,
                     "another installation of " + folder.string() + " is running; try again once it has finished"};
      }
      return Error{"install", "cannot lock " + folder.string() + ": " + std::strerror(cause)};
    }
    // A swap between the open and the lock leaves this lock on the old
    // directory: take the one at the path now.
    struct stat held {
    }, now{};
    if (::fstat(fd, &held) != 0 || ::stat(folder.c_str(), &now) != 0) {
      int cause = errno;
      ::close(fd);
      return Error{"install", "cannot lock " + folder.string() + ": " + std::strerror(cause)};
    }
    if (held.st_dev == now.st_dev && held.st_ino == now.st_ino) return InstallLock(std::move(folder), fd);
    ::close(fd);
  }
  return Error{"install", "cannot lock " + folder.string() + ": it keeps being replaced"};
}

InstallLock::InstallLock(InstallLock&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(std::exchange(other.fd_, -1)) {}

InstallLock::~InstallLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace veltrano::shell
