#include "host/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <vector>

namespace veltrano::crypto {
namespace {

constexpr std::size_t KEY_BYTES = 32;
constexpr std::size_t NONCE_BYTES = 12;
constexpr std::size_t TAG_BYTES = 16;

std::string openssl_error_text(const char* fallback) {
  unsigned long code = ERR_get_error();
  if (code == 0) return fallback;
  std::array<char, 256> buffer{};
  ERR_error_string_n(code, buffer.data(), buffer.size());
  ERR_clear_error();
  return buffer.data();
}

shell::Status system_random(unsigned char* out, std::size_t length) {
  if (RAND_bytes(out, static_cast<int>(length)) != 1) {
    return shell::Error{"random", openssl_error_text("the system random source is unavailable")};
  }
  return shell::ok_status();
}

RandomSource g_random_source = &system_random;

struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// HKDF over SHA-256 into `key`.
shell::Result<shell::Done, CryptoError> derive_key(const std::string& salt, const std::string& info,
                                                   std::array<unsigned char, KEY_BYTES>& key) {
  auto failure = [](const char* fallback) {
    return CryptoError::with_text(CryptoError::Kind::KeyDerivation, openssl_error_text(fallback));
  };
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), bytes_of(salt), static_cast<int>(salt.size())) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), bytes_of(salt), static_cast<int>(salt.size())) <= 0 ||
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), bytes_of(info), static_cast<int>(info.size())) <= 0) {
    return failure("HKDF set-up refused");
  }
  std::size_t length = key.size();
  if (EVP_PKEY_derive(ctx.get(), key.data(), &length) <= 0 || length != key.size()) {
    return failure("invalid output length");
  }
  return shell::Done{};
}

std::string base64_encode(const std::vector<unsigned char>& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace

std::string CryptoError::message() const {
  switch (kind_) {
    case Kind::EnvVar: return "Environment variable error: " + text_;
    case Kind::KeyDerivation: return "Key derivation failed: " + text_;
    case Kind::InvalidInput: return "Invalid input: " + text_;
    case Kind::NonceGeneration: return "Nonce generation failed: " + text_;
    case Kind::Encryption: return "Encryption failed: " + text_;
    case Kind::Base64Decode: return "Base64 decoding failed: " + text_;
    case Kind::CiphertextTooShort:
      return "Ciphertext too short: expected at least " + std::to_string(least_) + " bytes, got " +
             std::to_string(found_);
    case Kind::Decryption: return "Decryption failed: " + text_;
    case Kind::InvalidUtf8: return "Invalid UTF-8: " + text_;
  }
  return text_;
}

RandomSource set_random_source_for_testing(RandomSource source) {
  RandomSource previous = g_random_source;
  g_random_source = source ? source : &system_random;
  return previous;
}

EncryptResult encrypt_api_key(std::string plain, const std::string& salt, std::string version) {
  using Kind = CryptoError::Kind;
  if (plain.empty()) {
    return CryptoError::with_text(Kind::InvalidInput, "Plaintext API key cannot be empty");
  }

  std::array<unsigned char, KEY_BYTES> key{};
  if (auto derived = derive_key(salt, version, key); !derived) return derived.error();

  std::vector<unsigned char> sealed(NONCE_BYTES + plain.size() + TAG_BYTES);
  if (auto drawn = g_random_source(sealed.data(), NONCE_BYTES); !drawn) {
    OPENSSL_cleanse(key.data(), key.size());
    return CryptoError::with_text(Kind::NonceGeneration, drawn.error().message);
  }

  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  int out_length = 0;
  bool sealed_ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), sealed.data()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), sealed.data() + NONCE_BYTES, &out_length, bytes_of(plain),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), sealed.data() + NONCE_BYTES + out_length, &out_length) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES, sealed.data() + NONCE_BYTES + plain.size()) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!sealed_ok) {
    return CryptoError::with_text(Kind::Encryption, openssl_error_text("aead::Error"));
  }

  return EncryptedKey{base64_encode(sealed), std::move(version)};
}

}  // namespace veltrano::crypto
