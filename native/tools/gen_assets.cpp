// Build-time generator of the embedded asset table.
//
//   gen_assets <dist dir> <out .cpp> <out blob> <out .S> <function name>
//
// Every file under <dist dir> becomes a key "/relative/path". Identical files
// are compressed once (Brotli, 22-bit window) and share one stream. Lookup is
// a hash-and-displace perfect hash whose tables are written into the .cpp; the
// streams go into one blob that the .S file embeds with .incbin.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "context/asset_hash.h"

namespace fs = std::filesystem;
using veltrano::context::asset_hash;

namespace {

constexpr int BROTLI_WINDOW_BITS = 22;
constexpr std::size_t LARGE_FILE_BYTES = 2 * 1024 * 1024;

struct Asset {
  std::string key;
  std::string digest;  // raw SHA-256 of the content
  std::size_t stream_index = 0;
  std::uint64_t size = 0;
};

struct Stream {
  std::uint64_t offset = 0;
  std::uint64_t compressed_size = 0;
};

std::string read_file(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << input.rdbuf();
  return text.str();
}

std::string sha256(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string compress(const std::string& bytes) {
  // Top quality for the text assets that make up every page load; large
  // binary files (textures) hardly shrink and would slow every build.
  int quality = bytes.size() > LARGE_FILE_BYTES ? 5 : BROTLI_MAX_QUALITY;
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_WINDOW_BITS, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(out_size);
  return out;
}

std::string c_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f || c == '?') {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

struct PerfectHash {
  std::vector<std::uint32_t> displacements;
  std::vector<std::int32_t> slots;
};

// Places the biggest buckets first; each bucket searches for a second-hash
// seed that sends all of its keys to free, distinct slots.
PerfectHash build_perfect_hash(const std::vector<Asset>& assets) {
  std::size_t count = std::max<std::size_t>(assets.size(), 1);
  PerfectHash table;
  table.displacements.assign(count, 0);
  table.slots.assign(count, -1);
  std::vector<std::vector<std::int32_t>> buckets(count);
  for (std::size_t i = 0; i < assets.size(); ++i) {
    buckets[asset_hash(assets[i].key, 0) % count].push_back(static_cast<std::int32_t>(i));
  }
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });
  for (std::size_t bucket : order) {
    if (buckets[bucket].empty()) break;
    for (std::uint32_t seed = 1;; ++seed) {
      if (seed == 0) throw std::runtime_error("no perfect hash found");
      std::vector<std::size_t> chosen;
      bool fits = true;
      for (std::int32_t index : buckets[bucket]) {
        std::size_t slot = asset_hash(assets[index].key, seed) % count;
        if (table.slots[slot] != -1 || std::find(chosen.begin(), chosen.end(), slot) != chosen.end()) {
          fits = false;
          break;
        }
        chosen.push_back(slot);
      }
      if (!fits) continue;
      for (std::size_t i = 0; i < chosen.size(); ++i) table.slots[chosen[i]] = buckets[bucket][i];
      table.displacements[bucket] = seed;
      break;
    }
  }
  return table;
}

void write_if_changed(const fs::path& path, const std::string& content) {
  if (fs::exists(path) && read_file(path) == content) return;
  std::ofstream output(path, std::ios::binary);
  output << content;
  if (!output) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 6) {
    std::cerr << "usage: gen_assets <dist dir> <out.cpp> <out.bin> <out.S> <function name>\n";
    return 2;
  }
  fs::path dist = argv[1];
  fs::path out_cpp = argv[2], out_blob = argv[3], out_asm = argv[4];
  std::string function_name = argv[5];
  if (!fs::is_directory(dist)) throw std::runtime_error(dist.string() + " is not a directory");

  std::vector<Asset> assets;
  std::vector<std::string> contents;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    Asset asset;
    asset.key = "/" + fs::relative(item.path(), dist).generic_string();
    assets.push_back(asset);
  }
  std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });

  std::map<std::string, std::size_t> stream_by_digest;
  std::vector<Stream> streams;
  std::string blob;
  std::vector<std::string> script_hashes;
  for (Asset& asset : assets) {
    std::string bytes = read_file(dist / asset.key.substr(1));
    asset.size = bytes.size();
    asset.digest = sha256(bytes);
    if (asset.key.size() > 3 && asset.key.ends_with(".js")) {
      script_hashes.push_back("'sha256-" + base64(asset.digest) + "'");
    }
    auto [it, inserted] = stream_by_digest.emplace(asset.digest, streams.size());
    if (inserted) {
      std::string stream = compress(bytes);
      streams.push_back({blob.size(), stream.size()});
      blob += stream;
      while (blob.size() % 8 != 0) blob.push_back('\0');
    }
    asset.stream_index = it->second;
  }

  PerfectHash hash = build_perfect_hash(assets);
  std::string blob_symbol = function_name + "_blob";

  std::ostringstream cpp;
  cpp << "// Generated by gen_assets from " << dist.generic_string() << ". Do not edit.\n"
      << "#include \"context/asset_table.h\"\n\n"
      << "extern \"C\" const unsigned char " << blob_symbol << "[];\n\n"
      << "namespace {\n"
      << "using veltrano::context::AssetEntry;\n"
      << "constexpr AssetEntry kEntries[] = {\n";
  for (const Asset& asset : assets) {
    const Stream& stream = streams[asset.stream_index];
    cpp << "  {" << c_string(asset.key) << ", " << asset.key.size() << "u, " << stream.offset << "u, "
        << stream.compressed_size << "u, " << asset.size << "u},\n";
  }
  if (assets.empty()) cpp << "  {\"\", 0u, 0u, 0u, 0u},\n";
  cpp << "};\nconstexpr std::uint32_t kDisplacements[] = {";
  for (auto value : hash.displacements) cpp << value << "u, ";
  cpp << "};\nconstexpr std::int32_t kSlots[] = {";
  for (auto value : hash.slots) cpp << value << ", ";
  cpp << "};\nconstexpr const char* kScriptHashes[] = {";
  for (const auto& value : script_hashes) cpp << c_string(value) << ", ";
  if (script_hashes.empty()) cpp << "nullptr";
  cpp << "};\n}  // namespace\n\n"
      << "namespace veltrano::context {\n"
      << "const AssetTableData* " << function_name << "() {\n"
      << "  static const AssetTableData data{kEntries, " << assets.size() << "u, kDisplacements, "
      << hash.displacements.size() << "u, kSlots, " << hash.slots.size() << "u, " << blob_symbol << ", kScriptHashes, "
      << script_hashes.size() << "u};\n"
      << "  return &data;\n}\n}  // namespace veltrano::context\n";

  std::ostringstream assembly;
  assembly << "  .section .rodata\n  .balign 16\n  .global " << blob_symbol << "\n"
           << blob_symbol << ":\n  .incbin \"" << fs::absolute(out_blob).generic_string() << "\"\n"
           << "  .byte 0\n  .section .note.GNU-stack,\"\",@progbits\n";

  write_if_changed(out_blob, blob);
  write_if_changed(out_cpp, cpp.str());
  write_if_changed(out_asm, assembly.str());
  std::cout << "asset table: " << assets.size() << " keys, " << streams.size() << " streams, " << blob.size()
            << " compressed bytes\n";
  return 0;
} catch (const std::exception& error) {
  std::cerr << "gen_assets: " << error.what() << "\n";
  return 1;
}
