// The .env loader's parser, over any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/env_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& [key, value] : veltrano::env_file::parse_env_text(text)) {
    // The loader sets each key it is given: none may be empty or hold "=".
    if (key.empty() || key.find_first_of("=\n") != std::string::npos) __builtin_trap();
  }
  return 0;
}
