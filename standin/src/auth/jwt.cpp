/*
 * Signs and verifies compact HS256 tokens of the form header.payload.signature, each part
 * base64url. sign_jwt and verify_jwt compute the same HMAC over the text before the second dot, so
 * both must use the same secret. Verification goes from shape to decoding, algorithm, signature
 * and finally expiry, and stops at the first fault; claims are handed out only when all of these
 * pass.
 */
#include "auth/jwt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "util/encoding.h"

namespace standin {

// Returns the raw digest bytes, 32 for SHA-256, not hex or base64 text.
std::string hmac_sha256(const std::string& key, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(data.data()), data.size(), out,
       &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string sign_jwt(const Json& claims, const std::string& secret) {
  static const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
  std::string signing_input = header + "." + base64url_encode(claims.dump());
  return signing_input + "." + base64url_encode(hmac_sha256(secret, signing_input));
}

JwtCheck verify_jwt(const std::string& token, const std::string& secret, int64_t now_seconds) {
  JwtCheck check;
  size_t first = token.find('.');
  // With no first dot the second counts as missing too, so the search never starts from npos + 1.
  size_t second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
    int parts = 1;
    // Parts are the dots plus one: "a.b" reports 2 and an empty token 1.
    for (char c : token) parts += c == '.';
    check.fault = JwtFault::Malformed;
    check.reason =
        "JWSError (CompactDecodeError Invalid number of parts: Expected 3 parts; got " + std::to_string(parts) + ")";
    return check;
  }
  auto header = base64url_decode(token.substr(0, first));
  auto payload = base64url_decode(token.substr(first + 1, second - first - 1));
  auto signature = base64url_decode(token.substr(second + 1));
  std::optional<Json> header_json = header ? parse_json(*header) : std::nullopt;
  std::optional<Json> claims = payload ? parse_json(*payload) : std::nullopt;
  if (!signature || !header_json || !claims || !claims->is_object()) {
    check.fault = JwtFault::Malformed;
    check.reason = "JWSError (CompactDecodeError Invalid token encoding)";
    return check;
  }
  if (json_text(*header_json, "alg") != "HS256") {
    check.fault = JwtFault::BadSignature;
    check.reason = "JWSError (JWSInvalidAlgorithm)";
    return check;
  }
  // The HMAC covers the text as received, since encoding the parsed JSON again could give other
  // bytes.
  std::string expected = hmac_sha256(secret, token.substr(0, second));
  // Sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both; its
  // running time does not depend on where they differ.
  if (expected.size() != signature->size() || CRYPTO_memcmp(expected.data(), signature->data(), expected.size()) != 0) {
    check.fault = JwtFault::BadSignature;
    check.reason = "JWSError JWSInvalidSignature";
    return check;
  }
  auto exp = claims->find("exp");
  // A token is expired from the very second of exp: with exp at 100 it passes at 99 and fails at
  // 100.
  if (exp != claims->end() && exp->is_number() && exp->get<double>() <= double(now_seconds)) {
    check.fault = JwtFault::Expired;
    check.reason = "JWT expired";
    return check;
  }
  check.claims = std::move(*claims);
  return check;
}

std::string derive_anon_key(const std::string& secret) {
  // Claims in the shape of a hosted project's key; the payload encodes to 127 characters, the
  // whole key to 208.
  Json claims = {
      {"iss", "supabase"}, {"ref", "veltranolocalstandin"}, {"role", "anon"}, {"iat", 1735689600}, {"exp", 4891363200}};
  return sign_jwt(claims, secret);
}

}  // namespace standin
