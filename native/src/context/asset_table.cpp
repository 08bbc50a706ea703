/*
 * Finds embedded assets by key and decodes them. A lookup hashes the key twice to reach one
 * candidate entry; fetching a body then decompresses that entry's Brotli stream into a block of
 * the shared asset memory, which the body owns. Listing the assets decodes nothing and copies no
 * streams.
 */
#include "context/asset_table.h"

#include <brotli/decode.h>

#include "context/asset_hash.h"

namespace veltrano::context {

std::optional<std::size_t> AssetTable::find(std::string_view key) const {
  if (data_->entry_count == 0) return std::nullopt;
  // The first hash picks a bucket, and that bucket's displacement seeds the second hash, which
  // picks the slot. The empty table has already returned, so neither modulo runs for it.
  std::size_t bucket = asset_hash(key, 0) % data_->bucket_count;
  std::size_t slot = asset_hash(key, data_->displacements[bucket]) % data_->slot_count;
  std::int32_t index = data_->slots[slot];
  if (index < 0) return std::nullopt;
  const AssetEntry& entry = data_->entries[index];
  // An unknown key can land on an occupied slot too, so the stored key has the last word.
  if (std::string_view(entry.key, entry.key_length) != key) return std::nullopt;
  return static_cast<std::size_t>(index);
}

std::optional<AssetBody> AssetTable::get(std::string_view key) const {
  auto index = find(key);
  if (!index) return std::nullopt;
  const AssetEntry& entry = data_->entries[*index];
  // The body owns the block from here on, so each failure return below gives it back.
  AssetBody body{AssetBytes(shared_asset_memory().take(entry.size), &AssetMemory::give_back), entry.size};
  if (!body.data) return std::nullopt;
  // The memory is not cleared, so only a stream that fills it exactly counts.
  std::size_t decoded_size = entry.size;
  // decoded_size goes in as the room available and comes out as the bytes written: a longer stream
  // fails to decode, a shorter one fails the comparison.
  BrotliDecoderResult result =
      BrotliDecoderDecompress(entry.compressed_size, data_->blob + entry.offset, &decoded_size, body.data.get());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry.size) return std::nullopt;
  return body;
}

std::vector<StoredAsset> AssetTable::iterate() const {
  std::vector<StoredAsset> assets;
  assets.reserve(data_->entry_count);
  for (std::size_t i = 0; i < data_->entry_count; ++i) {
    const AssetEntry& entry = data_->entries[i];
    assets.push_back(
        {std::string_view(entry.key, entry.key_length), data_->blob + entry.offset, entry.compressed_size});
  }
  return assets;
}

std::vector<std::string> AssetTable::script_hashes(std::string_view /*document_path*/) const {
  // The two pointers act as an iterator range over the C strings, not as two elements.
  return {data_->script_hashes, data_->script_hashes + data_->script_hash_count};
}

}  // namespace veltrano::context
