/*
 * Decides whether a signature was made for this product and the offered version.
 * check_signed_release first verifies the trusted comment, then has it split into key:value tokens
 * and compares the two that matter.
 */
#include "shell/services/updater/trusted_comment.h"

#include <cctype>
#include <vector>

namespace veltrano::shell {
namespace {

// The tokens are views into `text`, which must outlive them.
std::vector<std::string_view> tokens_of(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at) tokens.push_back(text.substr(at, end - at));
    at = end;
  }
  return tokens;
}

// Meant for the user as it stands: the page shows it on the Updates card.
Error refused(const std::string& reason) { return Error{"update_refused", "The update was refused: " + reason}; }

// Takes off one leading "v", so that "v0.3.0" and "0.3.0" compare as equal.
std::string without_v(std::string version) {
  if (!version.empty() && version.front() == 'v') version.erase(0, 1);
  return version;
}

}  // namespace

Result<SignedRelease> parse_trusted_comment(std::string_view comment) {
  SignedRelease release;
  bool seen_product = false, seen_version = false;
  for (std::string_view token : tokens_of(comment)) {
    auto colon = token.find(':');
    if (colon == std::string_view::npos) continue;
    // Split at the first colon, so a value may hold more of them: "version:1:2" gives "1:2".
    std::string_view key = token.substr(0, colon);
    std::string value(token.substr(colon + 1));
    bool* seen = key == "product" ? &seen_product : key == "version" ? &seen_version : nullptr;
    if (!seen) continue;
    // A repeated key is refused even with the same value, so neither the first nor the last
    // silently wins.
    if (*seen) return refused("its signature names the " + std::string(key) + " twice");
    *seen = true;
    (key == "product" ? release.product : release.version) = std::move(value);
  }
  return release;
}

Status check_signed_release(const MinisignSignature& signature, const MinisignKey& key,
                            const std::string& offered_version) {
  // This must come first: until the global signature holds, the product and version are only
  // unproven text.
  if (auto authentic = verify_trusted_comment(signature, key); !authentic) return authentic;
  auto named = parse_trusted_comment(signature.trusted_comment);
  if (!named) return named.error();
  if (named->product != UPDATE_PRODUCT) {
    return refused(named->product.empty() ? "its signature names no product"
                                          : "it is signed for another product, " + named->product);
  }
  // An absent version and an empty "version:" both end up here.
  if (named->version.empty()) return refused("its signature names no version");
  if (without_v(named->version) != without_v(offered_version)) {
    return refused("it is signed for version " + named->version + ", but the feed offered " + offered_version);
  }
  return ok_status();
}

}  // namespace veltrano::shell
