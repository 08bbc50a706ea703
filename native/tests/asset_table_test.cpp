/*
 * Checks the asset table against the files it was made from, for both a small fixture and the
 * built frontend. Helpers read a directory into keys and bytes, and one shared check compares
 * these with what the table finds, decodes and lists. Other tests look at the stored Brotli
 * streams themselves, at lookups that must fail, and at the script hashes. One builds a table by
 * hand so that its recorded length can disagree with its stream.
 */
#include "context/asset_table.h"

#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "shell/asset_server.h"

namespace veltrano::context {
const AssetTableData* fixture_asset_table();
}

namespace {

namespace fs = std::filesystem;
using veltrano::context::AssetTable;

// Binary mode keeps line endings as they are. A file that cannot be opened reads as empty, so it
// shows up as a mismatch against any asset that has content.
std::vector<unsigned char> read_bytes(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

// Turns each regular file into a key in the table's form: root/dashboard/index.html becomes
// "/dashboard/index.html". The generic form gives forward slashes on every platform.
std::set<std::string> files_under(const fs::path& root) {
  std::set<std::string> keys;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) keys.insert("/" + fs::relative(item.path(), root).generic_string());
  }
  return keys;
}

std::vector<unsigned char> copy_of(const veltrano::context::AssetBody& body) {
  return {body.bytes().begin(), body.bytes().end()};
}

// Once with each body let go before the next (memory comes back for reuse),
// once with every body held at the same time (no two may share memory).
void expect_table_matches_directory(const AssetTable& table, const fs::path& root) {
  std::set<std::string> keys = files_under(root);
  // With equal counts, finding every key below also shows that the table holds nothing extra.
  ASSERT_EQ(table.size(), keys.size());
  for (const std::string& key : keys) {
    auto body = table.get(key);
    ASSERT_TRUE(body) << key;
    // The leading slash is dropped because joining a path with an absolute one would discard the
    // root.
    EXPECT_EQ(copy_of(*body), read_bytes(root / key.substr(1))) << key;
  }
  std::vector<std::pair<std::string, veltrano::context::AssetBody>> held;
  // Dereferenced without a check, since the loop above has already found every key.
  for (const std::string& key : keys) held.emplace_back(key, *table.get(key));
  for (const auto& [key, body] : held) EXPECT_EQ(copy_of(body), read_bytes(root / key.substr(1))) << key;
  std::set<std::string> listed;
  for (const auto& stored : table.iterate()) listed.insert(std::string(stored.key));
  EXPECT_EQ(listed, keys);
}

TEST(AssetTable, EveryFixtureFileComesBackByteForByte) {
  AssetTable table(veltrano::context::fixture_asset_table());
  expect_table_matches_directory(table, VELTRANO_FIXTURE_ASSETS);
}

TEST(AssetTable, EveryFileOfTheBuiltExportComesBackByteForByte) {
  AssetTable table(veltrano::context::embedded_asset_table());
  expect_table_matches_directory(table, VELTRANO_FRONTEND_DIST);
}

TEST(AssetTable, IdenticalFilesShareOneStream) {
  AssetTable table(veltrano::context::fixture_asset_table());
  std::map<std::string, const unsigned char*> stream_of;
  for (const auto& stored : table.iterate()) stream_of[std::string(stored.key)] = stored.data;
  // Compares pointers, not content: equal files must point at the very same stored bytes. The
  // lookup with at() throws if a key is missing, which fails the test.
  EXPECT_EQ(stream_of.at("/_next/static/a.js"), stream_of.at("/_next/static/copy.js"));
  EXPECT_EQ(stream_of.at("/dashboard/index.txt"), stream_of.at("/dashboard/__next.!KGFwcCk.txt"));
  EXPECT_NE(stream_of.at("/index.html"), stream_of.at("/dashboard/index.html"));
}

TEST(AssetTable, StreamsDeclareTheTwentyTwoBitWindow) {
  // A Brotli stream's first bits hold the window size: 22 bits is 0b1011 in
  // the low nibble of the first byte with the leading bit set (WBITS = 22).
  AssetTable table(veltrano::context::embedded_asset_table());
  for (const auto& stored : table.iterate()) {
    // An empty file still has a stream of at least one byte, so this holds for every entry; it
    // also guards the read of the first byte.
    ASSERT_GT(stored.size, 0u);
    EXPECT_EQ(stored.data[0] & 0x0F, 0x0B) << stored.key;
  }
}

TEST(AssetTable, OnlyExactKeysAreFound) {
  AssetTable table(veltrano::context::fixture_asset_table());
  // Each is a near miss or an unknown name: no leading slash, other case, a cut extension, a
  // doubled slash, a trailing space. Directory paths are absent too, because trying index.html is
  // the work of serve_asset, not of the table.
  for (const char* absent : {"index.html", "/INDEX.HTML", "/Index.html", "/index.htm", "/dashboard", "/dashboard/",
                             "//index.html", "/index.html ", "", "/nothing.js"}) {
    EXPECT_FALSE(table.get(absent)) << absent;
  }
  EXPECT_TRUE(table.get("/with space.txt"));
  EXPECT_TRUE(table.get("/empty.txt"));
  // An empty file is found with size 0, which is not the same as being absent.
  EXPECT_EQ(table.get("/empty.txt")->size, 0u);
}

std::string brotli_stream(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  // Goes in as the buffer's capacity and comes back as the number of bytes written, to which the
  // string is then cut.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// Decoded memory is not cleared first, so a stream that does not fill
// exactly the recorded length must never be served.
TEST(AssetTable, AStreamThatDoesNotDecodeToItsRecordedLengthIsAbsent) {
  const std::string text(100000, 'x');
  const std::string stream = brotli_stream(text);
  struct Case {
    const char* name;
    std::size_t stored_length;
    std::size_t recorded_size;
    bool found;
  };
  // The text is 100000 bytes. Recorded as 100001, the decode ends one byte short; as 99999, it
  // does not fit; half a stream never reaches its end. Only the exact length may be served.
  const Case cases[] = {
      {"whole", stream.size(), text.size(), true},
      {"recorded longer", stream.size(), text.size() + 1, false},
      {"recorded shorter", stream.size(), text.size() - 1, false},
      {"stream cut short", stream.size() / 2, text.size(), false},
  };
  for (const Case& c : cases) {
    const veltrano::context::AssetEntry entry{"/a.txt", 6, 0, c.stored_length, c.recorded_size};
    const std::uint32_t displacements[] = {0};
    const std::int32_t slots[] = {0};
    // The table reads through pointers to these locals, so they have to outlive the lookup below.
    const veltrano::context::AssetTableData data{
        &entry, 1, displacements, 1, slots, 1, reinterpret_cast<const unsigned char*>(stream.data()), nullptr, 0};
    EXPECT_EQ(AssetTable(&data).get("/a.txt").has_value(), c.found) << c.name;
  }
}

TEST(AssetTable, OneScriptHashPerScriptFile) {
  AssetTable table(veltrano::context::fixture_asset_table());
  auto hashes = table.script_hashes("/index.html");
  // The two scripts share one stream and still count separately: the list has an entry per file,
  // not per distinct content.
  ASSERT_EQ(hashes.size(), 2u);  // a.js and copy.js, not the .map
  for (const auto& hash : hashes) {
    // A SHA-256 digest is 32 bytes, or 44 characters in Base64; with the 8 of 'sha256- and the
    // closing quote that makes 53.
    EXPECT_EQ(hash.size(), 53u);
    EXPECT_TRUE(hash.starts_with("'sha256-") && hash.ends_with("'")) << hash;
  }
  // sha256("console.log(1);\n"), computed independently with openssl dgst.
  EXPECT_EQ(hashes[0], "'sha256-" VELTRANO_FIXTURE_SCRIPT_SHA "'");

  AssetTable built(veltrano::context::embedded_asset_table());
  std::size_t scripts = 0;
  // Adds 1 for each true result. A name ending in .js.map does not end in .js, so source maps are
  // not counted.
  for (const auto& key : files_under(VELTRANO_FRONTEND_DIST)) scripts += key.ends_with(".js");
  EXPECT_EQ(built.script_hashes("/index.html").size(), scripts);
}

}  // namespace
