/*
 * Draws random bytes from OpenSSL and shapes them into identifiers. The UUID, token and digit
 * makers all start from random_bytes, so its fallback source applies to them too.
 */
#include "util/random.h"

#include <openssl/rand.h>

#include <cstdio>
#include <random>

namespace standin {

std::string random_bytes(size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(n)) != 1) {
    // OpenSSL's generator failing is not recoverable in a sensible way; fall back rather than abort.
    std::random_device rd;
    for (auto& c : out) c = char(rd());
  }
  return out;
}

std::string uuid_v4() {
  std::string b = random_bytes(16);
  // Sets version 4 in the high nibble of byte 6 and the variant bits 10 at the top of byte 8: 0xFF
  // becomes 0x4F and 0xBF respectively.
  b[6] = char((b[6] & 0x0F) | 0x40);
  b[8] = char((b[8] & 0x3F) | 0x80);
  // 32 hex digits, 4 dashes and the terminator.
  char buf[37];
  const auto* u = reinterpret_cast<const unsigned char*>(b.data());
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", u[0], u[1],
                u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
  return buf;
}

std::string random_token(size_t length) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string bytes = random_bytes(length), out;
  for (unsigned char c : bytes) out += alphabet[c % 62];
  return out;
}

std::string random_digits(size_t length) {
  std::string bytes = random_bytes(length), out;
  for (unsigned char c : bytes) out += char('0' + c % 10);
  return out;
}

}  // namespace standin
