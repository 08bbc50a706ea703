// Both minisign signature forms, verified over pieces as a download delivers
// them, against libsodium's own verification of the whole message.
#include <gtest/gtest.h>
#include <sodium.h>

#include <random>

#include "shell/services/updater/minisign.h"

namespace veltrano {
namespace {

using Bytes = std::vector<unsigned char>;

// Plays the signing side with a fresh key pair, so that a test can spoil any part of a good
// signature. The random key id in key is copied by sign into each signature, so the two match
// until a test changes one of them.
struct Signer {
  Signer() {
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(public_key.data(), secret_key.data());
    randombytes_buf(key.key_id.data(), key.key_id.size());
    key.public_key = public_key;
  }

  // "Ed" signs the message itself; "ED" its BLAKE2b-512 hash.
  shell::MinisignSignature sign(const Bytes& message, bool prehashed,
                                const std::string& comment = "product:veltrano version:0.3.0") {
    shell::MinisignSignature signature;
    signature.prehashed = prehashed;
    signature.key_id = key.key_id;
    Bytes signed_bytes = message;
    if (prehashed) {
      // The buffer is resized from the message's length to 64 bytes first, because
      // crypto_generichash takes the wanted hash length from its caller.
      signed_bytes.assign(crypto_generichash_BYTES_MAX, 0);
      crypto_generichash(signed_bytes.data(), signed_bytes.size(), message.data(), message.size(), nullptr, 0);
    }
    crypto_sign_detached(signature.signature.data(), nullptr, signed_bytes.data(), signed_bytes.size(),
                         secret_key.data());
    signature.trusted_comment = comment;
    // Has to follow the signing above: the global signature covers the signature's bytes, so they
    // must be in place.
    sign_comment(signature);
    return signature;
  }

  // The global signature over the signature and the trusted comment.
  void sign_comment(shell::MinisignSignature& signature) {
    // What gets signed is the signature's 64 bytes with the comment's text straight after them,
    // with no length or separator between.
    Bytes global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    crypto_sign_detached(signature.global_signature.data(), nullptr, global.data(), global.size(), secret_key.data());
  }

  std::array<std::uint8_t, 32> public_key{};
  std::array<std::uint8_t, 64> secret_key{};
  shell::MinisignKey key;
};

// Feeds the message in pieces of `piece` bytes; the verification's error, or "".
std::string verify_in_pieces(const Bytes& message, const shell::MinisignSignature& signature,
                             const shell::MinisignKey& key, std::size_t piece) {
  auto verifier = shell::MinisignVerifier::start(signature, key);
  // Refusals from start and from finish both come back as plain text, so a caller can compare one
  // string whichever step refused.
  if (!verifier) return verifier.error().message;
  // The last piece is cut to what is left: 1000 bytes in pieces of 7 make 142 full pieces and one
  // of 6. An empty message makes no update call, and piece must not be 0 or the loop would not
  // advance.
  for (std::size_t at = 0; at < message.size(); at += piece) {
    verifier->update(message.data() + at, std::min(piece, message.size() - at));
  }
  auto verified = verifier->finish();
  return verified ? "" : verified.error().message;
}

Bytes random_bytes(std::mt19937& random, std::size_t size) {
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

TEST(MinisignStreaming, VerifiesBothFormsWhateverThePieces) {
  Signer signer;
  // The fixed seed repeats the same messages on every run; only the keys differ.
  std::mt19937 random(7);
  for (bool prehashed : {false, true}) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{300000}}) {
      Bytes message = random_bytes(random, size);
      auto signature = signer.sign(message, prehashed);
      for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, std::size_t{1} << 20}) {
        // Pieces of 7 stay in for the 300000 byte message. As 7 does not divide the 128-byte
        // blocks of SHA-512 and BLAKE2b, block edges fall inside pieces there.
        if (size > 1000 && piece < 7) continue;  // a byte at a time proves nothing more for big inputs
        EXPECT_EQ(verify_in_pieces(message, signature, signer.key, piece), "")
            << (prehashed ? "ED" : "Ed") << " size " << size << " piece " << piece;
      }
    }
  }
}

TEST(MinisignStreaming, RefusesWhatDoesNotVerify) {
  Signer signer;
  Signer stranger;
  std::mt19937 random(11);
  const Bytes message = random_bytes(random, 5000);
  for (bool prehashed : {false, true}) {
    struct Case {
      const char* name;
      std::function<void(Bytes&, shell::MinisignSignature&, shell::MinisignKey&)> spoil;
      const char* error;
    };
    // Bytes 3 and 40 lie in the signature's two halves, R and S. Changing either also breaks the
    // global signature, which covers both, so the expected text also fixes which failure is
    // reported. The changed comment leaves the message's signature good and fails on the global
    // one alone.
    const Case cases[] = {
        {"one bit of the message", [](Bytes& m, auto&, auto&) { m[4321] ^= 0x10; },
         "the update's signature does not verify"},
        {"a byte more", [](Bytes& m, auto&, auto&) { m.push_back(0); }, "the update's signature does not verify"},
        {"R changed", [](Bytes&, shell::MinisignSignature& s, auto&) { s.signature[3] ^= 1; },
         "the update's signature does not verify"},
        {"S changed", [](Bytes&, shell::MinisignSignature& s, auto&) { s.signature[40] ^= 1; },
         "the update's signature does not verify"},
        {"another key under the same id",
         [&](Bytes&, auto&, shell::MinisignKey& k) { k.public_key = stranger.public_key; },
         "the update's signature does not verify"},
        {"another key id", [](Bytes&, shell::MinisignSignature& s, auto&) { s.key_id[0] ^= 1; },
         "the update was signed with a different key than the configured one"},
        {"trusted comment changed", [](Bytes&, shell::MinisignSignature& s, auto&) { s.trusted_comment += "!"; },
         "the update signature's trusted comment does not verify"},
    };
    for (const Case& c : cases) {
      Bytes spoiled = message;
      // Signing uses the intact message and comes before spoil, so no signature is made over a
      // spoiled value. Message, signature and key are copied anew for each case, and no change
      // carries over to the next.
      auto signature = signer.sign(message, prehashed);
      shell::MinisignKey key = signer.key;
      c.spoil(spoiled, signature, key);
      EXPECT_EQ(verify_in_pieces(spoiled, signature, key, 4096), c.error) << (prehashed ? "ED " : "Ed ") << c.name;
    }
  }
}

// The legacy form is checked by hand over a streamed hash; it must agree with
// libsodium's whole-message verification on good and forged signatures alike.
TEST(MinisignStreaming, LegacyFormAgreesWithLibsodium) {
  Signer signer;
  std::mt19937 random(23);
  // The group order L, little-endian: S + L is the same scalar, not canonical.
  const unsigned char ORDER[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                   0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  int accepted = 0;
  for (int round = 0; round < 300; ++round) {
    // At least one byte, since case 2 takes a remainder by the message's size.
    Bytes message = random_bytes(random, 1 + random() % 2000);
    auto signature = signer.sign(message, false);
    // 300 rounds over six cases make 50 of each, which is where the 50 at the end comes from.
    switch (round % 6) {
      case 0: break;  // untouched
      // 1 + random() % 255 lies between 1 and 255, so the xor is sure to change the byte.
      case 1: signature.signature[random() % 64] ^= static_cast<unsigned char>(1 + random() % 255); break;
      case 2: message[random() % message.size()] ^= 0x80; break;
      // sodium_add adds little-endian numbers in place. S is below L, which is just over 2^252, so
      // the sum fits in the 32 bytes without wrapping.
      case 3: sodium_add(signature.signature.data() + 32, ORDER, 32); break;
      case 4: std::fill(signature.signature.begin(), signature.signature.begin() + 32, 0); break;  // R of low order
      case 5: std::fill(signature.signature.begin() + 32, signature.signature.end(), 0); break;    // S = 0
    }
    signer.sign_comment(signature);  // so that only the signature itself decides
    bool expected = crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                                signer.public_key.data()) == 0;
    std::string error = verify_in_pieces(message, signature, signer.key, 1 + random() % 700);
    EXPECT_EQ(error, expected ? "" : "the update's signature does not verify") << "round " << round;
    accepted += error.empty();
  }
  // Agreement alone would also hold if both sides refused everything; the count rules that out.
  EXPECT_EQ(accepted, 50) << "only the untouched signatures verify";
}

}  // namespace
}  // namespace veltrano
