#pragma once

#include <filesystem>
#include <vector>

#include "shell/app_directories.h"
#include "shell/result.h"

namespace veltrano::shell {

// What the application keeps for its user (the session's refresh token in
// the engine's local storage, the store files, the cookie jar) is readable by
// that user alone: from here on every file this process and the engine's
// processes it starts create is 0600 and every folder 0700, whatever the
// umask was; the data and cache directories and `inner` folders (the
// engine's storage in them) are created so, or tightened to it when an
// earlier version left them open. Their contents need no change: a folder
// closed to others closes everything below it. Fails when a folder cannot be
// made so, or belongs to another user: nothing of the user's may be kept
// there.
Status make_directories_private(const AppDirectories& directories,
                                const std::vector<std::filesystem::path>& inner = {});

}  // namespace veltrano::shell
