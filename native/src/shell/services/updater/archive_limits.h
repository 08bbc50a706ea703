#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "shell/result.h"

namespace veltrano::shell {

// Bounds of an update archive once unpacked. The real bundle is the
// executable (some tens of MB) and a few files; these lie far above it.
inline constexpr std::uint64_t MAX_UNPACKED_BYTES = 1024ull * 1024 * 1024;
inline constexpr std::uint64_t MAX_ENTRIES = 10'000;
// Path components of one entry below the archive's root.
inline constexpr std::uint64_t MAX_DEPTH = 32;
// Room that must stay free on the disk after unpacking.
inline constexpr std::uint64_t FREE_BYTES_RESERVE = 64ull * 1024 * 1024;

// The bytes free to this user on the file system that holds `directory`.
Result<std::uint64_t> free_bytes_at(const std::filesystem::path& directory);

struct ArchiveLimits {
  std::uint64_t max_unpacked_bytes = MAX_UNPACKED_BYTES;
  std::uint64_t max_entries = MAX_ENTRIES;
  std::uint64_t max_depth = MAX_DEPTH;
  std::uint64_t free_bytes_reserve = FREE_BYTES_RESERVE;
  std::function<Result<std::uint64_t>(const std::filesystem::path&)> free_bytes = &free_bytes_at;
};

// The running totals of one pass over an archive; each admission refuses as
// soon as a total passes its limit, before the entry or the bytes are
// written.
class ArchiveBudget {
 public:
  explicit ArchiveBudget(const ArchiveLimits& limits) : limits_(limits) {}

  // One more entry at `inside`, a path relative to the archive's root.
  Status admit_entry(const std::filesystem::path& inside);
  // `bytes` more unpacked bytes.
  Status admit_bytes(std::uint64_t bytes);
  std::uint64_t unpacked_bytes() const { return unpacked_bytes_; }

 private:
  const ArchiveLimits& limits_;
  std::uint64_t entries_ = 0;
  std::uint64_t unpacked_bytes_ = 0;
};

// Refuses unless the file system at `directory` keeps the reserve free after
// `bytes` more are written there.
Status check_free_space(const ArchiveLimits& limits, const std::filesystem::path& directory, std::uint64_t bytes);

}  // namespace veltrano::shell
