// What an update's signature check reads from outside: the configured
// public key, the feed's signature with its trusted comment. The first byte
// chooses which; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/services/updater/minisign.h"
#include "shell/services/updater/trusted_comment.h"

namespace {

using namespace veltrano::shell;

// The key of the signatures in the seed corpus, a throw-away key pair's
// public half: a signature that survives parsing meets the verifier.
const MinisignKey& known_key() {
  static const MinisignKey key = [] {
    auto parsed = parse_minisign_key("RWRb0OvJkJGqy35BQHXqwkIzhPCZBCX9IKl2qNW01xPfuissjh9n4i9g");
    if (!parsed) __builtin_trap();
    return *parsed;
  }();
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      (void)parse_minisign_key(text);
      break;
    }
    case 1: {
      auto signature = parse_minisign_signature(text);
      if (!signature) break;
      // Only a comment the key signed can name the release it vouches for.
      if (check_signed_release(*signature, known_key(), "0.3.0")) {
        auto named = parse_trusted_comment(signature->trusted_comment);
        if (!named || named->product != UPDATE_PRODUCT || named->version != "0.3.0") __builtin_trap();
      }
      // The seeds' signatures cover other bytes than these: none may verify.
      auto verifier = MinisignVerifier::start(*signature, known_key());
      if (verifier) {
        verifier->update(data, size);
        if (verifier->finish()) __builtin_trap();
      }
      break;
    }
    default: {
      auto release = parse_trusted_comment(text);
      if (release && (release->product.find_first_of(" \t\n") != std::string::npos ||
                      release->version.find_first_of(" \t\n") != std::string::npos)) {
        __builtin_trap();
      }
      break;
    }
  }
  return 0;
}
