#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "shell/result.h"

namespace veltrano::crypto {

// One enumeration for every failure of the credential cipher. Each case has a
// fixed message template (see message()).
class CryptoError {
 public:
  enum class Kind {
    EnvVar,
    KeyDerivation,
    InvalidInput,
    NonceGeneration,
    Encryption,
    Base64Decode,
    CiphertextTooShort,
    Decryption,
    InvalidUtf8,
  };

  static CryptoError with_text(Kind kind, std::string text) { return CryptoError(kind, std::move(text), 0, 0); }
  static CryptoError ciphertext_too_short(std::size_t least, std::size_t found) {
    return CryptoError(Kind::CiphertextTooShort, {}, least, found);
  }

  Kind kind() const { return kind_; }
  std::string message() const;

 private:
  CryptoError(Kind kind, std::string text, std::size_t least, std::size_t found)
      : kind_(kind), text_(std::move(text)), least_(least), found_(found) {}

  Kind kind_;
  std::string text_;
  std::size_t least_;
  std::size_t found_;
};

struct EncryptedKey {
  std::string ciphertext_base64;
  std::string version;
};

using EncryptResult = shell::Result<EncryptedKey, CryptoError>;

// Encrypts an integration key: HKDF-SHA256 (salt and input keying material
// both `salt`, info `version`) gives a 32-byte key for AES-256-GCM; the result
// is Base64(nonce[12] | ciphertext | tag[16]).
EncryptResult encrypt_api_key(std::string plain, const std::string& salt, std::string version);

// Seam for tests: replaces the random source used for nonces. Returns the
// previous source. A source fills the buffer, or fails with its error
// description as the message.
using RandomSource = shell::Status (*)(unsigned char* out, std::size_t length);
RandomSource set_random_source_for_testing(RandomSource source);

}  // namespace veltrano::crypto
