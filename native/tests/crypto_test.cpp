/*
 * Checks encrypt_api_key against a decryptor built here from plain OpenSSL calls, which pins the
 * output format rather than only its agreement with itself. The format is base64 over a 12-byte
 * nonce, the AES-256-GCM ciphertext and a 16-byte tag. The key comes from HKDF-SHA256, fed with
 * the salt and the version. The round-trip cases encrypt, check the length and alphabet, then
 * decrypt; the remaining tests cover nonces, wrong inputs and error texts.
 */
#include "host/crypto.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using veltrano::crypto::CryptoError;
using veltrano::crypto::encrypt_api_key;
using veltrano::crypto::EncryptedKey;

// EVP_DecodeBlock counts padding as decoded zero bytes, so one byte is cut for each trailing '='.
// For 108 characters ending in "==" it reports 81, and 79 remain. Undecodable text gives an empty
// vector.
std::vector<unsigned char> base64_decode(const std::string& text) {
  std::vector<unsigned char> out(text.size());
  int length =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return {};
  std::size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  out.resize(static_cast<std::size_t>(length) - padding);
  return out;
}

// Decrypts with OpenSSL directly, independent of the module under test.
std::optional<std::string> decrypt(const std::string& encrypted, const std::string& salt, const std::string& info) {
  std::vector<unsigned char> sealed = base64_decode(encrypted);
  // 28 is the 12-byte nonce plus the 16-byte tag. Anything shorter would make the unsigned
  // subtraction for text_length wrap around.
  if (sealed.size() < 28) return std::nullopt;
  unsigned char key[32];
  std::size_t key_length = sizeof key;
  EVP_PKEY_CTX* kdf = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  EVP_PKEY_derive_init(kdf);
  EVP_PKEY_CTX_set_hkdf_md(kdf, EVP_sha256());
  // The salt serves both as HKDF salt and, on the next line, as input key material. Both calls
  // must stay in step with the module, or every round trip fails.
  EVP_PKEY_CTX_set1_hkdf_salt(kdf, reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()));
  EVP_PKEY_CTX_set1_hkdf_key(kdf, reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()));
  // The version enters as the HKDF info, so the same salt with another version derives a different
  // key.
  EVP_PKEY_CTX_add1_hkdf_info(kdf, reinterpret_cast<const unsigned char*>(info.data()), static_cast<int>(info.size()));
  EVP_PKEY_derive(kdf, key, &key_length);
  EVP_PKEY_CTX_free(kdf);

  // GCM adds no padding: the ciphertext is as long as the plaintext and sits between nonce and
  // tag.
  std::size_t text_length = sealed.size() - 28;
  std::string plain(text_length, '\0');
  EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
  int out_length = 0;
  // The first 12 bytes are the nonce, which is the default GCM length, so no length call is
  // needed. The tag must be set before EVP_DecryptFinal_ex, as that call compares it. Until it
  // succeeds, the bytes in plain are unverified, which is why a failure returns nothing.
  bool ok = EVP_DecryptInit_ex(cipher, EVP_aes_256_gcm(), nullptr, key, sealed.data()) == 1 &&
            EVP_DecryptUpdate(cipher, reinterpret_cast<unsigned char*>(plain.data()), &out_length, sealed.data() + 12,
                              static_cast<int>(text_length)) == 1 &&
            EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_SET_TAG, 16, sealed.data() + 12 + text_length) == 1 &&
            EVP_DecryptFinal_ex(cipher, nullptr, &out_length) == 1;
  EVP_CIPHER_CTX_free(cipher);
  if (!ok) return std::nullopt;
  return plain;
}

EncryptedKey encrypt_ok(const std::string& plain, const std::string& salt, const std::string& version) {
  auto result = encrypt_api_key(plain, salt, version);
  EXPECT_TRUE(result.ok());
  return result.value();
}

struct RoundTripCase {
  const char* name;
  std::string plain;
  std::string salt;
  std::string version;
};

class CryptoRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CryptoRoundTrip, IndependentDecryptGivesTheKeyBackAndLengthFollowsTheFormula) {
  const RoundTripCase& c = GetParam();
  EncryptedKey encrypted = encrypt_ok(c.plain, c.salt, c.version);
  EXPECT_EQ(encrypted.version, c.version);
  std::size_t n = c.plain.size();
  // Base64 turns each started group of 3 bytes into 4 characters, and adding 2 before dividing
  // rounds up. One space gives 29 bytes, 31 / 3 = 10 groups and 40 characters.
  EXPECT_EQ(encrypted.ciphertext_base64.size(), 4 * ((n + 28 + 2) / 3));
  EXPECT_EQ(encrypted.ciphertext_base64.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(base64_decode(encrypted.ciphertext_base64).size(), n + 28);
  EXPECT_EQ(decrypt(encrypted.ciphertext_base64, c.salt, c.version), c.plain);
}

// Lengths count bytes, not characters: the non_ascii key has 19 bytes, so 47 are sealed and 64
// characters come out. An empty salt and version are valid input, unlike an empty key.
INSTANTIATE_TEST_SUITE_P(Inputs, CryptoRoundTrip,
                         testing::Values(RoundTripCase{"typical", "kv_live_0123456789abcdef", "3f9c2a7e51d04b8a", "v2"},
                                         RoundTripCase{"one_space", " ", "salt", "1"},
                                         RoundTripCase{"fifty_one_bytes", std::string(51, 'k'), "salt", "1"},
                                         RoundTripCase{"non_ascii", "schl\xC3\xBCssel-\xE2\x82\xAC-\xF0\x9F\x94\x91",
                                                       "s", "v"},
                                         RoundTripCase{"empty_salt_and_version", "key", "", ""},
                                         RoundTripCase{"padded_version", "key", "salt", "  v3 "}),
                         [](const auto& info) { return std::string(info.param.name); });

// 51 + 28 = 79 bytes, which is 26 full groups and one byte over. That last byte takes two
// characters and two '=' signs, 27 * 4 = 108 in all.
TEST(Crypto, FiftyOneBytesGiveOneHundredEightCharactersEndingInDoublePadding) {
  EncryptedKey encrypted = encrypt_ok(std::string(51, 'x'), "salt", "1");
  EXPECT_EQ(encrypted.ciphertext_base64.size(), 108u);
  EXPECT_TRUE(encrypted.ciphertext_base64.ends_with("=="));
}

// Salt and version alone determine the key, so both calls encrypt under the same one. GCM must not
// repeat a nonce under one key, hence the comparison of just the first 12 bytes.
TEST(Crypto, EveryCallDrawsAFreshNonce) {
  EncryptedKey first = encrypt_ok("same key", "salt", "7");
  EncryptedKey second = encrypt_ok("same key", "salt", "7");
  auto first_bytes = base64_decode(first.ciphertext_base64);
  auto second_bytes = base64_decode(second.ciphertext_base64);
  EXPECT_FALSE(std::equal(first_bytes.begin(), first_bytes.begin() + 12, second_bytes.begin()));
  EXPECT_EQ(first.version, second.version);
}

// A wrong version or a wrong salt derives another key. Decryption then ends at the tag comparison
// with nullopt instead of returning garbled text.
TEST(Crypto, AnotherVersionFailsTheTagCheck) {
  EncryptedKey encrypted = encrypt_ok("secret", "salt", "1");
  EXPECT_EQ(decrypt(encrypted.ciphertext_base64, "salt", "2"), std::nullopt);
  EXPECT_EQ(decrypt(encrypted.ciphertext_base64, "other salt", "1"), std::nullopt);
}

TEST(Crypto, EmptyKeyIsInvalidInput) {
  auto result = encrypt_api_key("", "salt", "1");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), CryptoError::Kind::InvalidInput);
  EXPECT_EQ(result.error().message(), "Invalid input: Plaintext API key cannot be empty");
}

// The random source is shared by the whole process. It is put back before the assertions, because
// a failing ASSERT leaves the test at once and later tests would then inherit the failing source.
TEST(Crypto, AFailingRandomSourceIsReportedAsNonceGeneration) {
  auto previous =
      veltrano::crypto::set_random_source_for_testing([](unsigned char*, std::size_t) -> veltrano::shell::Status {
        // Only the second string, the message, shows up in the crypto error; the "random" code
        // does not.
        return veltrano::shell::Error{"random", "entropy pool closed"};
      });
  auto result = encrypt_api_key("key", "salt", "1");
  veltrano::crypto::set_random_source_for_testing(previous);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message(), "Nonce generation failed: entropy pool closed");
}

// Pins each prefix without having to provoke the failure itself. ciphertext_too_short takes the
// expected size first and the actual size second.
TEST(Crypto, EveryErrorCaseHasItsMessageTemplate) {
  using Kind = CryptoError::Kind;
  const std::pair<CryptoError, std::string> cases[] = {
      {CryptoError::with_text(Kind::EnvVar, "X"), "Environment variable error: X"},
      {CryptoError::with_text(Kind::KeyDerivation, "X"), "Key derivation failed: X"},
      {CryptoError::with_text(Kind::InvalidInput, "X"), "Invalid input: X"},
      {CryptoError::with_text(Kind::NonceGeneration, "X"), "Nonce generation failed: X"},
      {CryptoError::with_text(Kind::Encryption, "X"), "Encryption failed: X"},
      {CryptoError::with_text(Kind::Base64Decode, "X"), "Base64 decoding failed: X"},
      {CryptoError::ciphertext_too_short(28, 5), "Ciphertext too short: expected at least 28 bytes, got 5"},
      {CryptoError::with_text(Kind::Decryption, "X"), "Decryption failed: X"},
      {CryptoError::with_text(Kind::InvalidUtf8, "X"), "Invalid UTF-8: X"},
  };
  for (const auto& [error, message] : cases) EXPECT_EQ(error.message(), message);
}

}  // namespace
