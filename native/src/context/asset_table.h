#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_memory.h"

namespace veltrano::context {

struct AssetEntry {
  const char* key;
  std::uint32_t key_length;
  std::uint64_t offset;           // of the Brotli stream in the blob
  std::uint64_t compressed_size;  // stored length of the stream
  std::uint64_t size;             // uncompressed length
};

// Constant data generated at build time: a hash-and-displace perfect hash
// over the keys, the streams in one blob, and the script hashes.
struct AssetTableData {
  const AssetEntry* entries;
  std::size_t entry_count;
  const std::uint32_t* displacements;  // per bucket: the seed of its second hash
  std::size_t bucket_count;
  const std::int32_t* slots;  // slot -> entry index, -1 when free
  std::size_t slot_count;
  const unsigned char* blob;
  const char* const* script_hashes;
  std::size_t script_hash_count;
};

struct StoredAsset {
  std::string_view key;
  const unsigned char* data;
  std::size_t size;
};

// Decoded bytes of one asset, in memory that a platform can adopt as is:
// release the pointer and free it later with AssetMemory::give_back.
using AssetBytes = std::unique_ptr<unsigned char[], void (*)(void*)>;

struct AssetBody {
  AssetBytes data{nullptr, &AssetMemory::give_back};
  std::size_t size = 0;

  std::span<const unsigned char> bytes() const { return {data.get(), size}; }
};

class AssetTable {
 public:
  explicit AssetTable(const AssetTableData* data) : data_(data) {}

  // Nothing to prepare: the table is constant data of the executable.
  void setup() const {}

  // Decompresses the entry anew; nullopt when absent, undecodable or not of
  // its recorded length.
  std::optional<AssetBody> get(std::string_view key) const;

  std::vector<StoredAsset> iterate() const;

  // Script hashes for a content-security policy, then the document's own (none).
  std::vector<std::string> script_hashes(std::string_view document_path) const;

  std::optional<std::size_t> find(std::string_view key) const;
  std::size_t size() const { return data_->entry_count; }

 private:
  const AssetTableData* data_;
};

// The table of the built front end, embedded into the executable.
const AssetTableData* embedded_asset_table();

}  // namespace veltrano::context
