/*
 * Hands out blocks that carry a header just before their bytes, so a bare pointer is enough to
 * find a block's capacity and owner again. Large blocks return to their owner's list while its
 * limit allows, and later requests are served from that list before malloc is asked. The mutex
 * guards the list and its byte count together.
 */
#include "context/asset_memory.h"

#include <cstdint>
#include <cstdlib>

namespace veltrano::context {

// The alignment also rounds the header's size up, so the bytes that follow it are aligned for any
// ordinary type.
struct alignas(alignof(std::max_align_t)) AssetMemory::Header {
  AssetMemory* owner;
  std::size_t capacity;
};

// Every retained block holds at least RECYCLED_MIN_BYTES, so keeping one
// never allocates (give_back may run inside a C callback).
AssetMemory::AssetMemory(std::size_t retained_limit_bytes) : retained_limit_(retained_limit_bytes) {
  retained_.reserve(retained_limit_bytes / RECYCLED_MIN_BYTES + 1);
}

AssetMemory::~AssetMemory() {
  for (Header* block : retained_) std::free(block);
}

unsigned char* AssetMemory::take(std::size_t size) {
  std::size_t capacity = size;
  if (size >= RECYCLED_MIN_BYTES) {
    // Rounds up to whole granules, which lets a returned block serve slightly larger requests:
    // 70000 bytes take 131072.
    capacity = (size + BLOCK_GRANULE_BYTES - 1) / BLOCK_GRANULE_BYTES * BLOCK_GRANULE_BYTES;
    std::lock_guard lock(mutex_);
    auto best = retained_.end();
    for (auto it = retained_.begin(); it != retained_.end(); ++it) {
      // Picks the smallest block that fits, leaving bigger ones for bigger requests.
      if ((*it)->capacity >= size && (best == retained_.end() || (*it)->capacity < (*best)->capacity)) best = it;
    }
    if (best != retained_.end()) {
      Header* block = *best;
      retained_.erase(best);
      retained_bytes_ -= block->capacity;
      return reinterpret_cast<unsigned char*>(block + 1);
    }
  }
  if (capacity > SIZE_MAX - sizeof(Header)) return nullptr;
  auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + capacity));
  if (!block) return nullptr;
  block->owner = this;
  block->capacity = capacity;
  return reinterpret_cast<unsigned char*>(block + 1);
}

void AssetMemory::give_back(void* data) {
  if (!data) return;
  Header* block = static_cast<Header*>(data) - 1;
  // Small blocks never enter the list, so they are freed without touching the owner or its lock.
  if (block->capacity < RECYCLED_MIN_BYTES) {
    std::free(block);
    return;
  }
  block->owner->keep_or_free(block);
}

void AssetMemory::keep_or_free(Header* block) {
  {
    std::lock_guard lock(mutex_);
    // A block larger than the whole limit is never kept.
    if (retained_bytes_ + block->capacity <= retained_limit_) {
      retained_.push_back(block);
      retained_bytes_ += block->capacity;
      return;
    }
  }
  std::free(block);
}

std::size_t AssetMemory::retained_bytes() const {
  std::lock_guard lock(mutex_);
  return retained_bytes_;
}

AssetMemory& shared_asset_memory() {
  static auto* memory = new AssetMemory();
  return *memory;
}

}  // namespace veltrano::context
