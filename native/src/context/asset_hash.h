#pragma once

#include <cstdint>
#include <string_view>

namespace veltrano::context {

// Seeded FNV-1a. The asset generator and the run-time lookup share it, so the
// displacement table built at build time finds every key at run time.
constexpr std::uint64_t asset_hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t hash = 0xcbf29ce484222325ULL ^ (seed * 0x9E3779B97F4A7C15ULL);
  for (unsigned char byte : key) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  hash ^= hash >> 29;
  hash *= 0xbf58476d1ce4e5b9ULL;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace veltrano::context
