#pragma once

#include <filesystem>

#include "shell/result.h"

namespace veltrano::shell {

// What an installed release keeps outside its folder (the launcher, the
// icons, the metainfo and the command's link, made by its install.sh)
// follows an update: the new release's own `install.sh --refresh` runs from
// the updated folder, so the release that changed them decides what they
// are. A folder without a release marker or without install.sh has nothing
// outside to refresh.
Status refresh_installed_copy(const std::filesystem::path& folder);

}  // namespace veltrano::shell
