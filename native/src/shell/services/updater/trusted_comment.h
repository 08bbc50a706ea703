#pragma once

#include <string>
#include <string_view>

#include "shell/result.h"
#include "shell/services/updater/minisign.h"

namespace veltrano::shell {

// The product every release's signature names.
inline constexpr const char* UPDATE_PRODUCT = "veltrano";

// What a release's signature vouches for besides its bytes: the trusted
// comment names the product and the version as whitespace-separated
// key:value tokens, "product:veltrano version:0.3.0". Other tokens (such as
// minisign's own "timestamp:" and "file:") are allowed and play no part.
struct SignedRelease {
  std::string product;
  std::string version;
};

// Each key at most once; a missing key is left empty.
Result<SignedRelease> parse_trusted_comment(std::string_view comment);

// Verifies the signature's trusted comment (its global signature) and that it
// names this product and exactly `offered_version`, the version the feed
// offered; checked before anything of the release is downloaded.
Status check_signed_release(const MinisignSignature& signature, const MinisignKey& key,
                            const std::string& offered_version);

}  // namespace veltrano::shell
