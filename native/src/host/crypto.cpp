/*
 * Encrypts one API key under a key derived from a salt and a version. encrypt_api_key runs
 * derive_key first, which also loads the OpenSSL library, then draws a nonce, seals the text with
 * AES-256-GCM and encodes nonce, ciphertext and tag as one Base64 string. The library's functions
 * are reached through libcrypto(), so loading has to succeed before any of them is used. Failures
 * come back as a CryptoError whose kind names the stage that failed.
 */
#include "host/crypto.h"

#include <array>
#include <memory>
#include <vector>

#include "shell/base64.h"
#include "shell/libs/crypto_library.h"

namespace veltrano::crypto {
namespace {

// These sizes set the offsets inside the sealed bytes, so whatever decrypts the result has to cut
// it at the same places.
constexpr std::size_t KEY_BYTES = 32;
constexpr std::size_t NONCE_BYTES = 12;
constexpr std::size_t TAG_BYTES = 16;

// Opened by the first encryption, not at exec: the window never waits for it.
const shell::CryptoApi& libcrypto() { return shell::process_library<shell::CryptoApi>().api(); }

// Takes the oldest entry of OpenSSL's error queue and clears the rest, so that a later failure
// does not report a leftover. The fallback serves calls that fail without queuing an error.
std::string openssl_error_text(const char* fallback) {
  unsigned long code = libcrypto().ERR_get_error();
  if (code == 0) return fallback;
  std::array<char, 256> buffer{};
  libcrypto().ERR_error_string_n(code, buffer.data(), buffer.size());
  libcrypto().ERR_clear_error();
  return buffer.data();
}

shell::Status system_random(unsigned char* out, std::size_t length) {
  // Loads the library itself, since a random source can be called without a key derivation before
  // it.
  if (auto loaded = shell::load_libcrypto(); !loaded) return loaded.error();
  if (libcrypto().RAND_bytes(out, static_cast<int>(length)) != 1) {
    return shell::Error{"random", openssl_error_text("the system random source is unavailable")};
  }
  return shell::ok_status();
}

RandomSource g_random_source = &system_random;

struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { libcrypto().EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { libcrypto().EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// HKDF over SHA-256 into `key`.
shell::Result<shell::Done, CryptoError> derive_key(const std::string& salt, const std::string& info,
                                                   std::array<unsigned char, KEY_BYTES>& key) {
  auto failure = [](const char* fallback) {
    return CryptoError::with_text(CryptoError::Kind::KeyDerivation, openssl_error_text(fallback));
  };
  // Reported with the loader's own message, because `failure` would need the library to read its
  // error queue.
  if (auto loaded = shell::load_libcrypto(); !loaded) {
    return CryptoError::with_text(CryptoError::Kind::KeyDerivation, loaded.error().message);
  }
  const shell::CryptoApi& c = libcrypto();
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(c.EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  // These calls signal failure with zero or a negative number, hence "<= 0". The chain stops at
  // the first refusal, and `ctx` is tested first so that the others never see null.
  if (!ctx || c.EVP_PKEY_derive_init(ctx.get()) <= 0 || c.EVP_PKEY_CTX_set_hkdf_md(ctx.get(), c.EVP_sha256()) <= 0 ||
      c.EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), bytes_of(salt), static_cast<int>(salt.size())) <= 0 ||
      c.EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), bytes_of(salt), static_cast<int>(salt.size())) <= 0 ||
      c.EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), bytes_of(info), static_cast<int>(info.size())) <= 0) {
    return failure("HKDF set-up refused");
  }
  // `length` carries the buffer size in and the number of bytes written out; anything but a full
  // 32-byte key counts as a failure.
  std::size_t length = key.size();
  if (c.EVP_PKEY_derive(ctx.get(), key.data(), &length) <= 0 || length != key.size()) {
    return failure("invalid output length");
  }
  return shell::Done{};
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
    // The one kind built from the two counts instead of text_: with 28 and 10 it reads "expected
    // at least 28 bytes, got 10".
    case Kind::CiphertextTooShort:
      return "Ciphertext too short: expected at least " + std::to_string(least_) + " bytes, got " +
             std::to_string(found_);
    case Kind::Decryption: return "Decryption failed: " + text_;
    case Kind::InvalidUtf8: return "Invalid UTF-8: " + text_;
  }
  // Reached only by a value outside the enumeration. With no default case, a compiler can warn
  // when a new kind lacks its message.
  return text_;
}

RandomSource set_random_source_for_testing(RandomSource source) {
  RandomSource previous = g_random_source;
  // A null source restores the system one, so the pointer can be called without a check.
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

  const shell::CryptoApi& c = libcrypto();  // loaded by the derivation
  // One buffer holds the whole result. A key of 20 characters needs 12 + 20 + 16 = 48 bytes, with
  // the ciphertext at offset 12 and the tag at 32, and becomes 64 Base64 characters.
  std::vector<unsigned char> sealed(NONCE_BYTES + plain.size() + TAG_BYTES);
  // The nonce is written straight to the front of the result. It has to be new for each call: the
  // same salt and version give the same key, and GCM loses its protection when a key and nonce
  // pair repeats.
  if (auto drawn = g_random_source(sealed.data(), NONCE_BYTES); !drawn) {
    c.OPENSSL_cleanse(key.data(), key.size());
    return CryptoError::with_text(Kind::NonceGeneration, drawn.error().message);
  }

  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(c.EVP_CIPHER_CTX_new());
  int out_length = 0;
  // The order matters: the cipher is chosen without a key, so that the nonce length can be set
  // before key and nonce go in, and the tag can be read only after the final step. The first
  // failure skips the rest.
  bool sealed_ok = ctx && c.EVP_EncryptInit_ex(ctx.get(), c.EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                   c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
                   c.EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), sealed.data()) == 1 &&
                   c.EVP_EncryptUpdate(ctx.get(), sealed.data() + NONCE_BYTES, &out_length, bytes_of(plain),
                                       static_cast<int>(plain.size())) == 1 &&
                   c.EVP_EncryptFinal_ex(ctx.get(), sealed.data() + NONCE_BYTES + out_length, &out_length) == 1 &&
                   c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_BYTES,
                                         sealed.data() + NONCE_BYTES + plain.size()) == 1;
  // Wiped before the result is looked at, so success and failure both pass through here.
  // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not read
  // again.
  c.OPENSSL_cleanse(key.data(), key.size());
  c.OPENSSL_cleanse(plain.data(), plain.size());
  if (!sealed_ok) {
    return CryptoError::with_text(Kind::Encryption, openssl_error_text("aead::Error"));
  }

  std::string_view sealed_bytes(reinterpret_cast<const char*>(sealed.data()), sealed.size());
  return EncryptedKey{shell::base64_encode(sealed_bytes), std::move(version)};
}

}  // namespace veltrano::crypto
