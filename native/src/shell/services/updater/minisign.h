#pragma once

#include <sodium.h>
#include <array>
#include <cstdint>
#include <filesystem>

#include <cstddef>
#include <string>

#include "shell/result.h"

namespace veltrano::shell {

// A minisign Ed25519 public key.
struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

// A minisign signature: "Ed" signs the file itself, "ED" (prehashed) its
// BLAKE2b-512 hash; the global signature covers the signature and the
// trusted comment.
struct MinisignSignature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// From a public-key file's text, its Base64, or its key line alone.
Result<MinisignKey> parse_minisign_key(const std::string& text);
// From a signature file's text or its Base64.
Result<MinisignSignature> parse_minisign_signature(const std::string& text);

// Verifies a signature over bytes that arrive in pieces, holding none of
// them: the prehashed form hashes them with BLAKE2b-512, the legacy form with
// the SHA-512 that Ed25519 verification takes over R, the key and the message.
class MinisignVerifier {
 public:
  // Refuses at once a signature made with another key.
  static Result<MinisignVerifier> start(const MinisignSignature& signature, const MinisignKey& key);
  void update(const unsigned char* data, std::size_t size);
  // Once, after the last piece: the signature, then the trusted comment.
  Status finish();

 private:
  MinisignVerifier(const MinisignSignature& signature, const MinisignKey& key);
  bool legacy_signature_holds();

  MinisignSignature signature_;
  MinisignKey key_;
  crypto_generichash_state blake2b_{};
  crypto_hash_sha512_state sha512_{};
};

// Verifies the global signature over the signature and its trusted comment,
// which needs none of the signed bytes.
Status verify_trusted_comment(const MinisignSignature& signature, const MinisignKey& key);

// Verifies `file` against the signature and key, trusted comment included.
Status verify_minisign(const std::filesystem::path& file, const MinisignSignature& signature, const MinisignKey& key);

}  // namespace veltrano::shell
