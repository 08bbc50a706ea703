// The key-value store's file, as any text on disk.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/services/store/store_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrano::shell;
  auto stored = parse_store_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!stored) return 0;
  // What a save writes reads back as the same store.
  auto again = parse_store_text(store_file_text(*stored));
  if (!again || *again != *stored) __builtin_trap();
  return 0;
}
