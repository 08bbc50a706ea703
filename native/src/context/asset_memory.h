#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace veltrano::context {

// Memory for decoded assets. A block leaves with the bytes (the web engine
// frees it once it has read them) and large blocks come back here, a few of
// them kept for the next request: faulting in fresh pages for every script
// costs more than decoding it.
class AssetMemory {
 public:
  explicit AssetMemory(std::size_t retained_limit_bytes = RETAINED_LIMIT_BYTES);
  ~AssetMemory();
  AssetMemory(const AssetMemory&) = delete;
  AssetMemory& operator=(const AssetMemory&) = delete;
  AssetMemory(AssetMemory&&) = delete;
  AssetMemory& operator=(AssetMemory&&) = delete;

  // At least `size` writable bytes, not cleared; nullptr when out of memory.
  unsigned char* take(std::size_t size);

  // Hands memory from take() back to the AssetMemory it came from; shaped as
  // a C free function so that other owners can call it.
  static void give_back(void* data);

  std::size_t retained_bytes() const;

  // Smaller blocks come and go through malloc, whose bins keep them warm.
  static constexpr std::size_t RECYCLED_MIN_BYTES = 64 * 1024;
  static constexpr std::size_t BLOCK_GRANULE_BYTES = 64 * 1024;
  static constexpr std::size_t RETAINED_LIMIT_BYTES = 1024 * 1024;

 private:
  struct Header;

  void keep_or_free(Header* block);

  const std::size_t retained_limit_;
  mutable std::mutex mutex_;
  std::vector<Header*> retained_;
  std::size_t retained_bytes_ = 0;
};

// The memory every asset table decodes into. Never destroyed: the web engine
// may let go of a body after the rest of the process has shut down.
AssetMemory& shared_asset_memory();

}  // namespace veltrano::context
