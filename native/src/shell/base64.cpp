/*
 * Converts bytes to padded base64 text and back. Both directions pass through a 24-bit group that
 * holds three bytes or four 6-bit digits. The decoding table is computed from the encoding
 * alphabet at compile time, so the two cannot drift apart.
 */
#include "shell/base64.h"

#include <array>
#include <cstdint>

namespace veltrano::shell {
namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t NOT_BASE64 = -1;

constexpr std::array<std::int8_t, 256> decoding_table() {
  std::array<std::int8_t, 256> table{};
  table.fill(NOT_BASE64);
  for (std::size_t i = 0; i < ALPHABET.size(); ++i)
    table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr std::array<std::int8_t, 256> DECODING = decoding_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes need 4 * ((4 + 2) / 3) = 8 characters.
  out.reserve(4 * ((bytes.size() + 2) / 3));
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    std::size_t left = bytes.size() - at;
    // Missing bytes stay zero in the group: "Ma" gives 0x4D6100, whose digits 19, 22 and 4 are
    // written as "TWE" with one "=" behind.
    std::uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[at + 2]);
    out += ALPHABET[(group >> 18) & 63];
    out += ALPHABET[(group >> 12) & 63];
    out += left > 1 ? ALPHABET[(group >> 6) & 63] : '=';
    out += left > 2 ? ALPHABET[group & 63] : '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  std::string out;
  out.reserve(3 * text.size() / 4);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    bool last = at + 4 == text.size();
    // Padding is allowed only at the very end. An "=" anywhere else is looked up as a digit, is
    // not in the alphabet and fails the whole text.
    std::size_t digits = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      std::int8_t value = i < digits ? DECODING[static_cast<unsigned char>(text[at + i])] : std::int8_t{0};
      if (value == NOT_BASE64) return std::nullopt;
      group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    out += static_cast<char>((group >> 16) & 0xFF);
    // Three digits carry two bytes and two digits one, so "TWE=" yields "Ma" without a trailing
    // zero byte.
    if (digits > 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (digits > 3) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

}  // namespace veltrano::shell
