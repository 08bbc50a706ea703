/*
 * Names an update's temporary folders and clears away folders and partial downloads whose owner is
 * gone. A folder belongs to the process whose id is in its name; a download belongs to whoever
 * holds the flock on it, which open_locked_download keeps through the stream it returns. The sweep
 * deletes a download only after taking that lock itself.
 */
#include "shell/services/updater/update_leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "shell/leftovers.h"

namespace veltrano::shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* STAGING_MARK = ".update-";
constexpr const char* INCOMING_MARK = ".incoming-";

fs::path beside(const fs::path& installed, const char* mark) {
  // Starts at a random number and counts up atomically, so threads of one process get different
  // names. For /opt/app, process 4242 and number 17, the staging folder is
  // /opt/.app.update-4242-17.
  static std::atomic<std::uint32_t> next_number{std::random_device{}() % 1'000'000'000};
  return installed.parent_path() /
         ("." + installed.filename().string() + mark + std::to_string(getpid()) + "-" + std::to_string(next_number++));
}

bool is_download_name(const std::string& name) {
  const std::string prefix = DOWNLOAD_PREFIX, suffix = DOWNLOAD_SUFFIX;
  // Strictly longer, so that something stands between prefix and suffix and the two cannot
  // overlap.
  return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix);
}

// Whether `fd` is still the file named `path`: a sweep may have removed the
// name between the open and the lock.
bool still_named(int fd, const fs::path& path) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

fs::path staging_folder(const fs::path& installed) { return beside(installed, STAGING_MARK); }
fs::path incoming_folder(const fs::path& installed) { return beside(installed, INCOMING_MARK); }

std::vector<fs::path> abandoned_update_folders(const fs::path& installed, bool this_process_too) {
  std::vector<fs::path> abandoned;
  std::string name = "." + installed.filename().string();
  std::error_code error;
  for (fs::directory_iterator entry(installed.parent_path(), error), end; !error && entry != end;
       entry.increment(error)) {
    // is_directory follows links, so a link to a directory needs the second test to be passed
    // over.
    if (!entry->is_directory(error) || entry->is_symlink(error)) continue;
    std::string folder = entry->path().filename().string();
    for (const char* mark : {STAGING_MARK, INCOMING_MARK}) {
      auto maker = maker_of(folder, name + mark);
      if (!maker) continue;
      bool own = *maker == getpid();
      // This process's own folders may belong to an installation still under way, so they count
      // only when the caller asks for them.
      if (own ? this_process_too : !process_is_running(*maker)) abandoned.push_back(entry->path());
    }
  }
  return abandoned;
}

void remove_update_folders(const std::vector<fs::path>& folders) {
  std::error_code error;
  // A folder that cannot be removed does not keep the others from being tried.
  for (const fs::path& folder : folders) fs::remove_all(folder, error);
}

Result<std::FILE*> open_locked_download(const fs::path& file) {
  // Twice at most: once more when a sweep took the new file before the lock.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_EXCL makes an existing name an error, so a file that another download is writing is never
    // opened or cut short.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Error{"io", "cannot write " + file.string() + ": " + std::strerror(errno)};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !still_named(fd, file)) {
      ::close(fd);
      continue;
    }
    // The stream takes over the descriptor, and with it the lock: closing the stream releases
    // both.
    if (std::FILE* stream = ::fdopen(fd, "wb")) return stream;
    ::close(fd);
    break;
  }
  return Error{"io", "cannot write " + file.string()};
}

void sweep_partial_downloads(const fs::path& directory) {
  std::error_code error;
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    if (!is_download_name(entry->path().filename().string()) || !entry->is_regular_file(error) ||
        entry->is_symlink(error)) {
      continue;
    }
    // flock needs no write access, so reading is enough. A download in progress keeps its lock,
    // and the attempt below then leaves its file alone.
    int fd = ::open(entry->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Removed under the lock, so a download that opens it now makes a new file.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, entry->path())) ::unlink(entry->path().c_str());
    ::close(fd);
  }
}

}  // namespace veltrano::shell
