#pragma once

#include <string_view>

namespace veltrano::shell {

// Whether the text holds a C0 control byte or DEL. Texts from the page that
// reach the system (a URL, a file name) never need one: a NUL cuts the text
// short where a C function reads it, a line break starts a new line in
// whatever carries it on.
constexpr bool has_control_byte(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

}  // namespace veltrano::shell
