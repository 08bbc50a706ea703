/*
 * Turns minisign key and signature text into fixed-size fields, then checks a signature over data
 * fed in pieces. start() readies libsodium and compares key ids, the constructor opens the one
 * hash state that the signature's form needs, update() feeds it, and finish() closes it and
 * verifies, so a verifier serves a single message. The trusted comment has a check of its own,
 * which finish() runs last and which can also be called with no file at hand. verify_minisign
 * drives the whole sequence over a file.
 */
#include "shell/services/updater/minisign.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "shell/base64.h"
#include "shell/libs/sodium_library.h"

namespace veltrano::shell {
namespace {

// Algorithm, key id, public key: 42 bytes once decoded. A signature has the same first two fields,
// then its 64 bytes.
constexpr std::size_t KEY_BYTES = 2 + 8 + 32;
constexpr std::size_t SIGNATURE_BYTES = 2 + 8 + 64;
constexpr std::size_t READ_CHUNK_BYTES = 64 * 1024;
constexpr std::string_view TRUSTED_PREFIX = "trusted comment: ";

Error invalid(const std::string& what) { return Error{"invalid_signature_format", what}; }

// Drops the "\r" of CRLF line ends, which would otherwise end up in the Base64 or in the signed
// comment.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The text itself when it already is a minisign file, else its Base64 decoding.
std::string file_text(const std::string& text) {
  if (text.rfind("untrusted comment:", 0) == 0) return text;
  // Line breaks and spaces are taken out so that wrapped Base64 decodes. Text that does not decode
  // becomes an empty string, which has no lines, so the callers' line counts refuse it.
  std::string compact;
  for (char c : text) {
    if (c != '\n' && c != '\r' && c != ' ') compact += c;
  }
  return base64_decode(compact).value_or("");
}

}  // namespace

Result<MinisignKey> parse_minisign_key(const std::string& text) {
  std::string key_line;
  // A key line alone decodes to exactly KEY_BYTES; anything else is taken as a whole file, with
  // the key on its second line.
  auto direct = base64_decode(text);
  if (direct && direct->size() == KEY_BYTES) {
    key_line = text;
  } else {
    auto lines = lines_of(file_text(text));
    if (lines.size() < 2) return invalid("the update public key is not a minisign public key");
    key_line = lines[1];
  }
  auto bytes = base64_decode(key_line);
  // The line taken from a file has not been measured yet, and the fixed offsets copied below rely
  // on this size.
  if (!bytes || bytes->size() != KEY_BYTES || bytes->compare(0, 2, "Ed") != 0) {
    return invalid("the update public key is not a minisign Ed25519 key");
  }
  MinisignKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.public_key.data(), bytes->data() + 10, 32);
  return key;
}

Result<MinisignSignature> parse_minisign_signature(const std::string& text) {
  auto lines = lines_of(file_text(text));
  // The count comes first, as the tests after it index the lines: untrusted comment, signature,
  // trusted comment, global signature.
  if (lines.size() < 4 || lines[0].rfind("untrusted comment:", 0) != 0 || lines[2].rfind(TRUSTED_PREFIX, 0) != 0) {
    return invalid("the update signature is not a minisign signature");
  }
  auto bytes = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  if (!bytes || bytes->size() != SIGNATURE_BYTES || !global || global->size() != 64) {
    return invalid("the update signature is not a minisign signature");
  }
  MinisignSignature signature;
  std::string algorithm = bytes->substr(0, 2);
  // The two forms differ only in the case of the second letter, so the comparison must stay
  // case-sensitive.
  if (algorithm != "Ed" && algorithm != "ED") return invalid("unsupported signature algorithm");
  signature.prehashed = algorithm == "ED";
  std::memcpy(signature.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(signature.signature.data(), bytes->data() + 10, 64);
  signature.trusted_comment = lines[2].substr(TRUSTED_PREFIX.size());
  std::memcpy(signature.global_signature.data(), global->data(), 64);
  return signature;
}

// Calls into libsodium at once, so start(), which initialises the library first, is the way to get
// a verifier.
MinisignVerifier::MinisignVerifier(const MinisignSignature& signature, const MinisignKey& key)
    : signature_(signature), key_(key) {
  if (signature_.prehashed) {
    libsodium().crypto_generichash_init(&blake2b_, nullptr, 0, crypto_generichash_BYTES_MAX);
  } else {
    // Ed25519 verification hashes R, the public key, then the message.
    libsodium().crypto_hash_sha512_init(&sha512_);
    // R is the first half of the signature. It and the key must go in before any data, because the
    // hash depends on the order.
    libsodium().crypto_hash_sha512_update(&sha512_, signature_.signature.data(), 32);
    libsodium().crypto_hash_sha512_update(&sha512_, key_.public_key.data(), key_.public_key.size());
  }
}

Result<MinisignVerifier> MinisignVerifier::start(const MinisignSignature& signature, const MinisignKey& key) {
  if (auto ready = ensure_sodium_initialised(); !ready) return ready.error();
  if (signature.key_id != key.key_id) {
    return Error{"signature", "the update was signed with a different key than the configured one"};
  }
  return MinisignVerifier(signature, key);
}

void MinisignVerifier::update(const unsigned char* data, std::size_t size) {
  if (signature_.prehashed) {
    libsodium().crypto_generichash_update(&blake2b_, data, size);
  } else {
    libsodium().crypto_hash_sha512_update(&sha512_, data, size);
  }
}

bool MinisignVerifier::legacy_signature_holds() {
  // [S]B = R + [k]A with k = SHA-512(R || A || message) mod L, which is what
  // crypto_sign_verify_detached checks over the whole message at once.
  const unsigned char* r = signature_.signature.data();
  const unsigned char* s = signature_.signature.data() + 32;
  // The reduction takes 64 bytes, so S is widened with zeros at its high, little-endian end. A
  // value below the group order L comes back unchanged; L + 5 would come back as 5 and be refused,
  // which keeps a second encoding of the same signature from passing.
  unsigned char wide[64] = {};
  std::memcpy(wide, s, 32);
  unsigned char reduced[32];
  libsodium().crypto_core_ed25519_scalar_reduce(reduced, wide);
  if (libsodium().sodium_memcmp(reduced, s, 32) != 0) return false;  // S must be below the group order
  // The arithmetic below expects proper curve points; libsodium's test also turns down those of
  // small order.
  if (!libsodium().crypto_core_ed25519_is_valid_point(key_.public_key.data()) ||
      !libsodium().crypto_core_ed25519_is_valid_point(r)) {
    return false;
  }
  unsigned char hash[crypto_hash_sha512_BYTES];
  libsodium().crypto_hash_sha512_final(&sha512_, hash);
  unsigned char k[32];
  libsodium().crypto_core_ed25519_scalar_reduce(k, hash);
  unsigned char sb[32], ka[32], check[32];
  // The variants without clamping are needed, since clamping would alter bits of S and k and break
  // the equation.
  if (libsodium().crypto_scalarmult_ed25519_base_noclamp(sb, s) != 0) return false;
  if (libsodium().crypto_scalarmult_ed25519_noclamp(ka, k, key_.public_key.data()) != 0) return false;
  // The equation is rearranged to [S]B - [k]A, which must give back R byte for byte.
  if (libsodium().crypto_core_ed25519_sub(check, sb, ka) != 0) return false;
  return libsodium().sodium_memcmp(check, r, 32) == 0;
}

Status MinisignVerifier::finish() {
  bool holds = false;
  if (signature_.prehashed) {
    // Here the signed message is the 64-byte digest, so the ordinary one-call verification fits
    // without the file's bytes.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    libsodium().crypto_generichash_final(&blake2b_, digest.data(), digest.size());
    holds = libsodium().crypto_sign_verify_detached(signature_.signature.data(), digest.data(), digest.size(),
                                                    key_.public_key.data()) == 0;
  } else {
    holds = legacy_signature_holds();
  }
  if (!holds) return Error{"signature", "the update's signature does not verify"};
  return verify_trusted_comment(signature_, key_);
}

Status verify_trusted_comment(const MinisignSignature& signature, const MinisignKey& key) {
  if (auto ready = ensure_sodium_initialised(); !ready) return ready;
  // The signed message is the 64 signature bytes followed directly by the comment, without its
  // "trusted comment: " prefix, which parsing cut off.
  std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (libsodium().crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(),
                                              key.public_key.data()) != 0) {
    return Error{"signature", "the update signature's trusted comment does not verify"};
  }
  return ok_status();
}

Status verify_minisign(const std::filesystem::path& file, const MinisignSignature& signature, const MinisignKey& key) {
  auto verifier = MinisignVerifier::start(signature, key);
  if (!verifier) return verifier.error();
  std::ifstream input(file, std::ios::binary);
  if (!input) return Error{"io", "cannot read the downloaded update " + file.string()};
  std::vector<char> buffer(READ_CHUNK_BYTES);
  // The last, short read fails yet still delivers bytes, hence the gcount test: a file of 100,000
  // bytes comes as 65,536 and then 34,464, and the next read of 0 ends the loop.
  while (input.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || input.gcount() > 0) {
    verifier->update(reinterpret_cast<const unsigned char*>(buffer.data()), static_cast<std::size_t>(input.gcount()));
  }
  return verifier->finish();
}

}  // namespace veltrano::shell
