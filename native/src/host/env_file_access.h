#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "shell/result.h"

namespace veltrano::env_file {

// An environment file holds a few settings; one larger than this is not one.
inline constexpr std::size_t MAX_ENV_FILE_BYTES = 64 * 1024;

// The text of the environment file at `path`, when only this process's user
// (or root) could have written it: a regular file owned by the user, which
// no group or other user may write, in a folder owned by the user or root
// that no group or other user may write (a sticky world-writable folder such
// as /tmp counts as writable: anyone may put the file there), no larger than
// MAX_ENV_FILE_BYTES. Otherwise the error says why it is ignored. Opening
// never blocks: a FIFO or device put in its place is refused unread.
shell::Result<std::string> read_env_file_of_user(const std::filesystem::path& path);

}  // namespace veltrano::env_file
