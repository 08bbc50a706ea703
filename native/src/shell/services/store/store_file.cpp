/*
 * Reads and writes the JSON file behind a store so that an interrupted save or an unreadable file
 * does not cost the user the old contents. A save goes to a temporary neighbour, is flushed and
 * then renamed into place. Around a load, one helper sweeps temporaries left by dead writers and
 * another renames a file that will not parse. The temporary's name ties these together: the save
 * puts its process id there and the sweep reads it back.
 */
#include "shell/services/store/store_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "shell/json_limits.h"
#include "shell/leftovers.h"

namespace veltrano::shell {
namespace {

// Reads `errno`, so it has to be called before any other call can change it.
Error io_error(const std::string& what, const std::filesystem::path& path) {
  return Error{"io", what + " " + path.string() + ": " + std::strerror(errno)};
}

constexpr const char* TEMPORARY_MARK = ".tmp-";
constexpr const char* CORRUPT_MARK = ".corrupt-";

// "<file>.tmp-<pid>-<counter>": the writer's process id, so a sweep can
// tell a dead writer's leftovers from a live one's work in progress.
std::filesystem::path temporary_for(const std::filesystem::path& path, unsigned counter) {
  // `+=` extends the file name instead of adding a path component: "a.dat" becomes
  // "a.dat.tmp-42-0" for process 42. Staying in the same directory is what lets the later rename
  // replace the target in one step.
  std::filesystem::path temporary = path;
  temporary += TEMPORARY_MARK + std::to_string(getpid()) + "-" + std::to_string(counter);
  return temporary;
}

// This process writes each store file through one queue, so its own
// temporaries seen at load are leftovers too (of an earlier image of it, or
// of a process that had the same id).
bool writer_alive(pid_t pid) { return pid != getpid() && process_is_running(pid); }

// `write` may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
// remaining 6 from offset 4. An interrupted call is repeated, and a result of zero ends the loop
// as a failure instead of spinning.
bool write_all(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<nlohmann::json> read_store_file(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) return std::nullopt;
  std::ostringstream text;
  text << input.rdbuf();
  return parse_store_text(text.str());
}

std::optional<nlohmann::json> parse_store_text(std::string_view text) {
  auto value = parse_json_within_limits(text);
  if (!value || !value->is_object()) return std::nullopt;
  return std::move(*value);
}

std::string store_file_text(const nlohmann::json& object) {
  // The `replace` handler writes invalid UTF-8 as the replacement character; with the default
  // handler `dump` would throw and the save would not happen.
  return object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::filesystem::path> keep_unreadable_aside(const std::filesystem::path& path) {
  std::error_code error;
  // `symlink_status` looks at the link itself, so a dangling link still counts as something to
  // move.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::nullopt;
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::filesystem::path aside = path;
  aside += CORRUPT_MARK + std::string(stamp);
  // `rename` silently replaces its target, so a second file set aside within the same second needs
  // a free name: it gets "-2" after the stamp, the next "-3".
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, error)); ++n) {
    aside = path;
    aside += CORRUPT_MARK + std::string(stamp) + "-" + std::to_string(n);
  }
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    std::cerr << "the store file " << path.string()
              << " cannot be read as a JSON object and cannot be moved aside: " << std::strerror(errno) << std::endl;
    return std::nullopt;
  }
  std::cerr << "the store file " << path.string() << " could not be read as a JSON object; it is kept as "
            << aside.string() << " and the store starts empty" << std::endl;
  return aside;
}

void remove_leftover_temporaries(const std::filesystem::path& path) {
  const std::string file = path.filename().string();
  // Names are collected first and deleted after the walk, so the directory does not change while
  // it is being read. If it cannot be opened, the list stays empty.
  std::vector<std::filesystem::path> leftovers;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(path.parent_path(), error), end; !error && entry != end;
       entry.increment(error)) {
    auto writer = maker_of(entry->path().filename().string(), file + TEMPORARY_MARK);
    if (writer && !writer_alive(*writer)) leftovers.push_back(entry->path());
  }
  for (const auto& leftover : leftovers) std::filesystem::remove(leftover, error);
}

Status write_store_file(const std::filesystem::path& path, const nlohmann::json& object, const SaveSteps& steps) {
  static std::atomic<unsigned> counter{0};
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return Error{"io", "cannot create " + path.parent_path().string() + ": " + error.message()};

  std::filesystem::path temporary = temporary_for(path, counter++);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return io_error("cannot create", temporary);
  // The flush must come before the rename; otherwise a power loss could leave the new name in
  // place with its contents missing.
  bool written = write_all(fd, store_file_text(object)) && ::fsync(fd) == 0;
  // `close` may overwrite `errno`, so the cause of a failed write is kept here and put back for
  // the message.
  int saved_errno = errno;
  ::close(fd);
  if (!written) {
    errno = saved_errno;
    Error failure = io_error("cannot write", temporary);
    std::filesystem::remove(temporary, error);
    return failure;
  }
  if (steps.before_rename) steps.before_rename();
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    Error failure = io_error("cannot replace", path);
    std::filesystem::remove(temporary, error);
    return failure;
  }
  // The rename itself must reach the disk too.
  int directory = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open the directory does not fail the save, as the new file is already in place.
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return ok_status();
}

}  // namespace veltrano::shell
