#include "shell/services/updater/bundle_installer.h"
#include "shell/services/updater/bundle_marker.h"
#include "shell/services/updater/update_leftovers.h"

#include "shell/libs/archive_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "shell/libs/archive_library.h"
#include "shell/services/updater/update_leftovers.h"

namespace veltrano::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t ARCHIVE_BLOCK_BYTES = 64 * 1024;

struct ArchiveReadDeleter {
  void operator()(archive* a) const { libarchive().archive_read_free(a); }
};
struct ArchiveWriteDeleter {
  void operator()(archive* a) const { libarchive().archive_write_free(a); }
};

Error archive_error(archive* a, const std::string& what) {
  const char* text = libarchive().archive_error_string(a);
  return Error{"archive", what + (text ? std::string(": ") + text : std::string())};
}

bool is_contained(const fs::path& path) {
  if (path.is_absolute()) return false;
  for (const auto& part : path) {
    if (part == "..") return false;
  }
  return true;
}

// The entry's path as the archive names it, without a directory's "/".
std::string shown(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

Error not_plain(const std::string& path) {
  return Error{"archive",
               "the update archive holds an entry that is not a file, a directory or a link: " + shown(path)};
}
Error special_bits(const std::string& path) {
  return Error{"archive", "the update archive holds special permission bits: " + shown(path)};
}
Error leads_outside(const std::string& path) {
  return Error{"archive", "the update archive holds a link that leads outside the application: " + shown(path)};
}
Error loose_hardlink(const std::string& path) {
  return Error{"archive", "the update archive holds a hard link to no file before it: " + shown(path)};
}

// A symbolic link's target, read from the link's own directory, stays below
// the archive's root as far as its text shows; where links inside the path
// lead is checked once everything is unpacked.
bool link_text_stays_inside(const fs::path& entry, const fs::path& target) {
  if (target.empty() || target.is_absolute()) return false;
  fs::path resolved = (entry.parent_path() / target).lexically_normal();
  return resolved.empty() || *resolved.begin() != "..";
}

// What an entry may be: a regular file, a directory, a symbolic link whose
// text stays inside, or a hard link to a regular file unpacked before it;
// none with the setuid, setgid or sticky bit.
Status check_entry(archive_entry* entry, const fs::path& inside, const std::set<fs::path>& regular_files) {
  const std::string& path = inside.string();
  if (libarchive().archive_entry_perm(entry) & (S_ISUID | S_ISGID | S_ISVTX)) return special_bits(path);
  if (const char* link = libarchive().archive_entry_hardlink(entry)) {
    if (!regular_files.count(fs::path(link).lexically_normal())) return loose_hardlink(path);
    return ok_status();
  }
  switch (libarchive().archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR: return ok_status();
    case AE_IFLNK: {
      const char* target = libarchive().archive_entry_symlink(entry);
      if (!target || !link_text_stays_inside(inside, target)) return leads_outside(path);
      return ok_status();
    }
    default: return not_plain(path);
  }
}

// Every symbolic link below `root`, followed through the links it passes,
// must end inside `root`.
Status check_links_stay_inside(const fs::path& root, const fs::path& unpacked) {
  std::error_code error;
  fs::path base = fs::weakly_canonical(root, error);
  if (error) return Error{"install", "cannot read the unpacked update: " + error.message()};
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_symlink(error)) continue;
    std::string path = it->path().lexically_relative(unpacked).string();
    fs::path target = fs::read_symlink(it->path(), error);
    if (error || target.is_absolute()) return leads_outside(path);
    fs::path resolved = fs::weakly_canonical(it->path().parent_path() / target, error);
    if (error) return Error{"archive", "the update archive holds a link that cannot be followed: " + path};
    fs::path relative = resolved.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") return leads_outside(path);
  }
  if (error) return Error{"install", "cannot read the unpacked update: " + error.message()};
  return ok_status();
}

// Nothing unpacked may be writable by anyone but the user.
constexpr mode_t INSTALLED_MODE_MASK = 0755;

// The bytes a data block adds to its file: holes before it count, as the
// file's size grows over them.
std::uint64_t growth(la_int64_t offset, std::size_t size, std::uint64_t& file_end) {
  std::uint64_t end = static_cast<std::uint64_t>(offset) + size;
  if (end <= file_end) return 0;
  std::uint64_t grown = end - file_end;
  file_end = end;
  return grown;
}

// One pass over the archive, refusing absolute paths, "..", links that lead
// outside it, every entry check_entry refuses and whatever passes the
// budget's limits. Without a writer it reads the headers only and counts
// what the entries declare; with one it unpacks under `destination`,
// counting the bytes as they are written.
// Opens the reader on the archive's bytes: a file, or memory.
using ArchiveOpener = std::function<int(archive* reader)>;

ArchiveOpener archive_file(const fs::path& path) {
  return [path](archive* reader) {
    return libarchive().archive_read_open_filename(reader, path.c_str(), ARCHIVE_BLOCK_BYTES);
  };
}

Status walk_archive(const ArchiveOpener& open, ArchiveBudget& budget, archive* writer, const fs::path& destination,
                    const std::stop_token& stop) {
  std::unique_ptr<archive, ArchiveReadDeleter> reader(libarchive().archive_read_new());
  libarchive().archive_read_support_filter_gzip(reader.get());
  libarchive().archive_read_support_format_tar(reader.get());
  if (open(reader.get()) != ARCHIVE_OK) return archive_error(reader.get(), "cannot open the update archive");
  bool any = false;
  std::set<fs::path> regular_files;
  while (true) {
    if (stop.stop_requested()) return update_stopped();
    archive_entry* entry = nullptr;
    int status = libarchive().archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) return archive_error(reader.get(), "cannot read the update archive");
    const char* name = libarchive().archive_entry_pathname(entry);
    if (!name) return Error{"archive", "the update archive holds an entry without a readable name"};
    fs::path inside = name;
    const char* link = libarchive().archive_entry_hardlink(entry);
    if (!is_contained(inside) || (link && !is_contained(link))) {
      return Error{"archive", "the update archive holds a path outside its root: " + inside.string()};
    }
    if (auto allowed = check_entry(entry, inside, regular_files); !allowed) return allowed;
    if (auto counted = budget.admit_entry(inside); !counted) return counted;
    bool has_data = !link && libarchive().archive_entry_filetype(entry) == AE_IFREG;
    if (has_data) regular_files.insert(inside.lexically_normal());
    any = true;
    if (!writer) {
      la_int64_t declared = libarchive().archive_entry_size_is_set(entry) ? libarchive().archive_entry_size(entry) : 0;
      if (has_data && declared > 0) {
        if (auto counted = budget.admit_bytes(static_cast<std::uint64_t>(declared)); !counted) return counted;
      }
      if (libarchive().archive_read_data_skip(reader.get()) != ARCHIVE_OK) {
        return archive_error(reader.get(), "cannot read the update archive");
      }
      continue;
    }
    // Entries land under the staging directory, never where they point.
    libarchive().archive_entry_set_pathname(entry, (destination / inside).c_str());
    if (link) libarchive().archive_entry_set_hardlink(entry, (destination / link).c_str());
    libarchive().archive_entry_set_perm(entry, libarchive().archive_entry_perm(entry) & INSTALLED_MODE_MASK);
    if (libarchive().archive_write_header(writer, entry) != ARCHIVE_OK) {
      return archive_error(writer, "cannot unpack " + inside.string());
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    std::uint64_t file_end = 0;
    while ((status = libarchive().archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (stop.stop_requested()) return update_stopped();
      if (auto counted = budget.admit_bytes(growth(offset, size, file_end)); !counted) return counted;
      if (libarchive().archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
        return archive_error(writer, "cannot write " + inside.string());
      }
    }
    if (status != ARCHIVE_EOF) return archive_error(reader.get(), "cannot read the update archive");
    if (libarchive().archive_write_finish_entry(writer) != ARCHIVE_OK) {
      return archive_error(writer, "cannot finish " + inside.string());
    }
  }
  if (!any) return Error{"archive", "the update archive is empty"};
  return ok_status();
}

// Counts the archive before anything is written: its entries against the
// limits, its size against the free space where it will be unpacked.
Status check_archive_fits(const fs::path& archive_path, const ArchiveLimits& limits, const fs::path& where,
                          const std::stop_token& stop) {
  ArchiveBudget scan(limits);
  if (auto counted = walk_archive(archive_file(archive_path), scan, nullptr, {}, stop); !counted) return counted;
  return check_free_space(limits, where, scan.unpacked_bytes());
}

// Unpacks into `destination`, checking the limits again while it writes.
Status extract(const fs::path& archive_path, const fs::path& destination, const ArchiveLimits& limits,
               const std::stop_token& stop) {
  std::unique_ptr<archive, ArchiveWriteDeleter> writer(libarchive().archive_write_disk_new());
  libarchive().archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                                ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  ArchiveBudget budget(limits);
  if (auto unpacked = walk_archive(archive_file(archive_path), budget, writer.get(), destination, stop); !unpacked)
    return unpacked;
  if (libarchive().archive_write_close(writer.get()) != ARCHIVE_OK)
    return archive_error(writer.get(), "cannot finish unpacking");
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

Status check_archive_entries(std::string_view bytes, const ArchiveLimits& limits) {
  if (auto loaded = load_libarchive(); !loaded) return loaded.error();
  ArchiveBudget scan(limits);
  auto in_memory = [bytes](archive* reader) {
    return libarchive().archive_read_open_memory(reader, bytes.data(), bytes.size());
  };
  return walk_archive(in_memory, scan, nullptr, {}, {});
}

Status install_bundle(const fs::path& archive, const InstallTarget& target, const InstallLock& held,
                      const ArchiveLimits& limits, const FolderRule& rule, const std::stop_token& stop) {
  if (auto loaded = load_libarchive(); !loaded) return loaded.error();
  std::error_code error;
  fs::path directory = fs::absolute(target.directory, error).lexically_normal();
  if (!directory.has_filename()) directory = directory.parent_path();
  if (held.folder() != directory) return Error{"install", "the install lock is not the one of " + directory.string()};
  if (!fs::is_directory(directory))
    return Error{"install", "the installed application is not at " + directory.string()};
  if (auto fits = check_archive_fits(archive, limits, directory.parent_path(), stop); !fits) return fits;
  // The lock says no installation of this folder runs: whatever one left
  // beside it, of this process too, is abandoned.
  remove_update_folders(abandoned_update_folders(directory, /*this_process_too=*/true));
  fs::path staging = staging_folder(directory);
  if (!fs::create_directory(staging, error)) {
    return Error{"install", "cannot create " + staging.string() + ": " +
                                (error ? error.message() : std::string("it exists already"))};
  }
  auto cleanup = [&] { fs::remove_all(staging, error); };

  if (auto unpacked = extract(archive, staging, limits, stop); !unpacked) {
    cleanup();
    return unpacked;
  }
  fs::path root = bundle_root(staging);
  if (auto inside = check_links_stay_inside(root, staging); !inside) {
    cleanup();
    return inside;
  }
  // The program the release declares, which may lie elsewhere than the
  // running one; an archive without a marker brings the running one's.
  auto marker = read_bundle_marker(root);
  fs::path program = marker ? marker->program : fs::path(target.executable_name);
  fs::path executable = root / program;
  if (!fs::is_regular_file(executable) || access(executable.c_str(), X_OK) != 0) {
    cleanup();
    return Error{"install", "the update does not contain the executable " + program.string()};
  }
  fs::path incoming = staging;
  if (root != staging) {
    // Lift the top-level directory out so that one path holds the bundle.
    incoming = incoming_folder(directory);
    fs::rename(root, incoming, error);
    if (error) {
      cleanup();
      return Error{"install", "cannot stage the update: " + error.message()};
    }
    cleanup();
  }
  fs::permissions(incoming, fs::status(directory).permissions() & fs::perms(INSTALLED_MODE_MASK), error);
  if (stop.stop_requested()) {
    fs::remove_all(incoming, error);
    return update_stopped();
  }
  // The folder may have changed during the download and the unpacking.
  if (rule) {
    if (auto still = rule(directory); !still) {
      fs::remove_all(incoming, error);
      return still;
    }
  }
  if (!exchange(incoming, directory)) {
    std::string reason = std::strerror(errno);
    fs::remove_all(incoming, error);
    return Error{"install", "cannot replace " + directory.string() + ": " + reason};
  }
  // `incoming` now holds the old installation. Something added to it between
  // the look and the swap would go with it: swap it back instead.
  if (rule) {
    if (!rule(incoming)) {
      if (exchange(incoming, directory)) {
        fs::remove_all(incoming, error);
        return Error{"install", directory.string() + " changed during the installation: it is left as it was"};
      }
      return Error{"install", "the update is installed, but what was added to " + directory.string() +
                                  " meanwhile is kept in " + incoming.string()};
    }
  }
  // The running program keeps its open files, so the old installation may go.
  fs::remove_all(incoming, error);
  return ok_status();
}

}  // namespace veltrano::shell
