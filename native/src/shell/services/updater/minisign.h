#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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

// Verifies `file` against the signature and key, trusted comment included.
Status verify_minisign(const std::filesystem::path& file, const MinisignSignature& signature, const MinisignKey& key);

}  // namespace veltrano::shell
