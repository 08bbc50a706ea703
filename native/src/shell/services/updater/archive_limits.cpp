/*
 * Keeps an unpacked update within fixed bounds and the disk's free space. An ArchiveBudget carries
 * running totals through one pass over an archive, so a second pass needs a fresh one. The space
 * check stands apart: it takes a finished byte total and asks the limits' own free_bytes function,
 * by default the statvfs query here.
 */
#include "shell/services/updater/archive_limits.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace veltrano::shell {
namespace {

// A refusal names a deep path by its beginning only.
constexpr std::size_t MAX_SHOWN_PATH_BYTES = 200;

}  // namespace

Result<std::uint64_t> free_bytes_at(const std::filesystem::path& directory) {
  struct statvfs info {};
  if (::statvfs(directory.c_str(), &info) != 0) {
    return Error{"install", "cannot read the free space at " + directory.string() + ": " + std::strerror(errno)};
  }
  // Blocks open to unprivileged users, counted in f_frsize units; widened first so the product is
  // 64-bit.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

Status ArchiveBudget::admit_entry(const std::filesystem::path& inside) {
  // Counts before comparing: with a limit of 10000, entry 10001 is refused.
  if (++entries_ > limits_.max_entries) {
    return Error{"archive_limit",
                 "the update archive holds more than " + std::to_string(limits_.max_entries) + " entries"};
  }
  std::uint64_t depth = 0;
  for (const auto& part : inside.lexically_normal()) {
    // "./a/b/" normalizes to "a/b/", whose trailing slash yields an empty part, so its depth is 2.
    if (!part.empty() && part != ".") ++depth;
  }
  if (depth > limits_.max_depth) {
    std::string shown = inside.string().substr(0, MAX_SHOWN_PATH_BYTES);
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return Error{"archive_limit",
                 "the update archive nests deeper than " + std::to_string(limits_.max_depth) + " levels: " + shown};
  }
  return ok_status();
}

Status ArchiveBudget::admit_bytes(std::uint64_t bytes) {
  // The total never passes the limit, so subtracting cannot wrap, whereas adding a huge `bytes`
  // first could.
  if (bytes > limits_.max_unpacked_bytes - unpacked_bytes_) {
    return Error{"archive_limit",
                 "the update archive unpacks to more than " + std::to_string(limits_.max_unpacked_bytes) + " bytes"};
  }
  unpacked_bytes_ += bytes;
  return ok_status();
}

Status check_free_space(const ArchiveLimits& limits, const std::filesystem::path& directory, std::uint64_t bytes) {
  auto free = limits.free_bytes(directory);
  if (!free) return free.error();
  // The first test keeps the unsigned subtraction from wrapping; exactly the reserve left over
  // still passes.
  if (*free < bytes || *free - bytes < limits.free_bytes_reserve) {
    return Error{"disk_full", "not enough free space for the update at " + directory.string() + ": it needs " +
                                  std::to_string(bytes + limits.free_bytes_reserve) + " bytes, " +
                                  std::to_string(*free) + " are free"};
  }
  return ok_status();
}

}  // namespace veltrano::shell
