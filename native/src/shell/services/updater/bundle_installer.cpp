#include "shell/services/updater/bundle_installer.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace veltrano::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t ARCHIVE_BLOCK_BYTES = 64 * 1024;

struct ArchiveReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct ArchiveWriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

Error archive_error(archive* a, const std::string& what) {
  const char* text = archive_error_string(a);
  return Error{"archive", what + (text ? std::string(": ") + text : std::string())};
}

bool is_contained(const fs::path& path) {
  if (path.is_absolute()) return false;
  for (const auto& part : path) {
    if (part == "..") return false;
  }
  return true;
}

// Extracts into `destination`, refusing absolute paths, ".." and links that
// lead outside it.
Status extract(const fs::path& archive_path, const fs::path& destination) {
  std::unique_ptr<archive, ArchiveReadDeleter> reader(archive_read_new());
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_filename(reader.get(), archive_path.c_str(), ARCHIVE_BLOCK_BYTES) != ARCHIVE_OK) {
    return archive_error(reader.get(), "cannot open the update archive");
  }
  std::unique_ptr<archive, ArchiveWriteDeleter> writer(archive_write_disk_new());
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  bool any = false;
  while (true) {
    archive_entry* entry = nullptr;
    int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) return archive_error(reader.get(), "cannot read the update archive");
    fs::path inside = archive_entry_pathname(entry);
    const char* link = archive_entry_hardlink(entry);
    if (!is_contained(inside) || (link && !is_contained(link))) {
      return Error{"archive", "the update archive holds a path outside its root: " + inside.string()};
    }
    // Entries land under the staging directory, never where they point.
    archive_entry_set_pathname(entry, (destination / inside).c_str());
    if (link) archive_entry_set_hardlink(entry, (destination / link).c_str());
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
      return archive_error(writer.get(), "cannot unpack " + inside.string());
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while ((status = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
        return archive_error(writer.get(), "cannot write " + inside.string());
      }
    }
    if (status != ARCHIVE_EOF) return archive_error(reader.get(), "cannot read the update archive");
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
      return archive_error(writer.get(), "cannot finish " + inside.string());
    }
    any = true;
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return archive_error(writer.get(), "cannot finish unpacking");
  if (!any) return Error{"archive", "the update archive is empty"};
  return ok_status();
}

// The archive's application directory: its single top-level directory, or
// its root when it holds the files directly.
fs::path bundle_root(const fs::path& unpacked) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(unpacked)) entries.push_back(entry.path());
  if (entries.size() == 1 && fs::is_directory(entries.front()) && !fs::is_symlink(entries.front())) {
    return entries.front();
  }
  return unpacked;
}

// Exchanges two paths in one step, so no moment exists without an installation.
bool exchange(const fs::path& a, const fs::path& b) {
  return syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), 2 /* RENAME_EXCHANGE */) == 0;
}

}  // namespace

Status install_bundle(const fs::path& archive, const InstallTarget& target) {
  std::error_code error;
  fs::path directory = fs::absolute(target.directory, error);
  if (!fs::is_directory(directory)) return Error{"install", "the installed application is not at " + directory.string()};
  std::string name = directory.filename().string();
  fs::path staging = directory.parent_path() / ("." + name + ".update-" + std::to_string(getpid()));
  fs::remove_all(staging, error);
  if (!fs::create_directory(staging, error)) {
    return Error{"install", "cannot create " + staging.string() + ": " + error.message()};
  }
  auto cleanup = [&] { fs::remove_all(staging, error); };

  if (auto unpacked = extract(archive, staging); !unpacked) {
    cleanup();
    return unpacked;
  }
  fs::path root = bundle_root(staging);
  fs::path executable = root / target.executable_name;
  if (!fs::is_regular_file(executable) || access(executable.c_str(), X_OK) != 0) {
    cleanup();
    return Error{"install", "the update does not contain the executable " + target.executable_name};
  }
  fs::path incoming = staging;
  if (root != staging) {
    // Lift the top-level directory out so that one path holds the bundle.
    incoming = directory.parent_path() / ("." + name + ".incoming-" + std::to_string(getpid()));
    fs::remove_all(incoming, error);
    fs::rename(root, incoming, error);
    if (error) {
      cleanup();
      return Error{"install", "cannot stage the update: " + error.message()};
    }
    cleanup();
  }
  fs::permissions(incoming, fs::status(directory).permissions(), error);
  if (!exchange(incoming, directory)) {
    std::string reason = std::strerror(errno);
    fs::remove_all(incoming, error);
    return Error{"install", "cannot replace " + directory.string() + ": " + reason};
  }
  // `incoming` now holds the old installation; the running program keeps its
  // open files, so it may go.
  fs::remove_all(incoming, error);
  return ok_status();
}

}  // namespace veltrano::shell
