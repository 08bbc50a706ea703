/*
 * Reads an environment file only if the effective user owns it and no one else has write
 * permission on it or its folder. read_env_file_of_user checks the folder first, then opens the
 * file and examines the open descriptor, and finally reads up to a fixed limit. Each refusal is an
 * Error whose message continues a sentence about the file, which the caller prints.
 */
#include "host/env_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltrano::env_file {
namespace {

using shell::Error;

// Group or others may write.
constexpr mode_t WRITABLE_BY_OTHERS = S_IWGRP | S_IWOTH;

Error ignored(const std::string& why) { return Error{"untrusted", why}; }

struct FileCloser {
  int fd;
  ~FileCloser() { ::close(fd); }
};

shell::Status check_folder(const std::filesystem::path& folder, uid_t user) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0)
    return ignored(std::string("its folder cannot be read: ") + std::strerror(errno));
  // A folder may also belong to root, while the file itself must belong to the user.
  if (info.st_uid != user && info.st_uid != 0) return ignored("its folder belongs to another user");
  // Write permission on a folder is enough to replace the files in it. Shared folders such as /tmp
  // are refused too, as the sticky bit is not considered.
  if (info.st_mode & WRITABLE_BY_OTHERS) return ignored("it lies in a folder that other users can write");
  return shell::ok_status();
}

}  // namespace

shell::Result<std::string> read_env_file_of_user(const std::filesystem::path& path) {
  const uid_t user = ::geteuid();
  // A bare file name has an empty parent path, which stat would reject, so "." stands in for it.
  std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  if (auto trusted = check_folder(folder, user); !trusted) return trusted.error();

  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the
  // regular-file check below then refuses it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ignored(std::string("it cannot be opened: ") + std::strerror(errno));
  FileCloser closer{fd};
  struct stat info {};
  // fstat looks at the file already opened, so the checks hold for the very file that is read,
  // even if the path is changed meanwhile.
  if (::fstat(fd, &info) != 0) return ignored(std::string("it cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return ignored("it is not a regular file");
  if (info.st_uid != user) return ignored("it belongs to another user");
  if (info.st_mode & WRITABLE_BY_OTHERS) return ignored("other users can write it");
  if (static_cast<std::uint64_t>(info.st_size) > MAX_ENV_FILE_BYTES) {
    return ignored("it is larger than " + std::to_string(MAX_ENV_FILE_BYTES) + " bytes");
  }

  // It may grow after the look at its size: one byte past the limit is enough to tell.
  std::string text(MAX_ENV_FILE_BYTES + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
    // A signal may interrupt the read before any data arrives; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ignored(std::string("it cannot be read: ") + std::strerror(errno));
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > MAX_ENV_FILE_BYTES) return ignored("it is larger than " + std::to_string(MAX_ENV_FILE_BYTES) + " bytes");
  // Drops the zero bytes the buffer was filled with; an empty file gives an empty text, not an
  // error.
  text.resize(filled);
  return text;
}

}  // namespace veltrano::env_file
