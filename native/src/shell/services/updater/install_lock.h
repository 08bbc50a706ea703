#pragma once

#include <filesystem>

#include "shell/result.h"

namespace veltrano::shell {

// What a second installation of the same folder is refused with while one runs.
inline constexpr const char* INSTALL_BUSY = "install_busy";

// One installation of an installed folder at a time, across the threads and
// processes of every copy of the application that can replace it: an
// exclusive lock on the folder itself (the directory the path names when the
// lock is taken), taken without waiting and held from the download to the
// swap. The swap puts a new directory at the path, which the next
// installation locks; the kernel lets go of a lock when its holder ends,
// however it ends. No file is left behind for it.
class InstallLock {
 public:
  // The lock, or an error: INSTALL_BUSY while another installation holds it.
  static Result<InstallLock> acquire(const std::filesystem::path& installed_folder);

  InstallLock(InstallLock&& other) noexcept;
  InstallLock& operator=(InstallLock&&) = delete;
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;
  ~InstallLock();

  // The folder it holds, as given to acquire (made absolute).
  const std::filesystem::path& folder() const { return folder_; }

 private:
  InstallLock(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}

  std::filesystem::path folder_;
  int fd_ = -1;
};

}  // namespace veltrano::shell
