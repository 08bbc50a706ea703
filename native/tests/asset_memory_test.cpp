#include "context/asset_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using veltrano::context::AssetMemory;

constexpr std::size_t MIB = 1024 * 1024;

// A block that comes back is what the next large request gets, unless it is
// too small or keeping it would pass the limit.
TEST(AssetMemory, LargeBlocksComeBackForTheNextRequest) {
  struct Case {
    const char* name;
    std::size_t limit;
    std::size_t first;
    std::size_t second;
    bool kept;
    bool reused;
  };
  const Case cases[] = {
      {"same size", 4 * MIB, 300000, 300000, true, true},
      {"smaller", 4 * MIB, 300000, 250000, true, true},
      {"larger", 4 * MIB, 300000, 400000, true, false},
      {"over the limit", 256 * 1024, 300000, 300000, false, false},
  };
  for (const Case& c : cases) {
    AssetMemory memory(c.limit);
    unsigned char* first = memory.take(c.first);
    ASSERT_NE(first, nullptr) << c.name;
    std::memset(first, 0xA5, c.first);
    AssetMemory::give_back(first);
    EXPECT_EQ(memory.retained_bytes() > 0, c.kept) << c.name;
    unsigned char* second = memory.take(c.second);
    ASSERT_NE(second, nullptr) << c.name;
    std::memset(second, 0x5A, c.second);
    // A freed block may come back from malloc at the same address.
    if (c.kept) {
      EXPECT_EQ(second == first, c.reused) << c.name;
    }
    AssetMemory::give_back(second);
  }
}

TEST(AssetMemory, GivingBackNothingIsHarmless) { AssetMemory::give_back(nullptr); }

}  // namespace
