#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace veltrano::shell {

// Files and folders named after the process that made them, "<prefix><pid>"
// or "<prefix><pid>-<n>", so that what a dead process left behind can be told
// from what a running one is still working on. The process id, or nullopt
// when `name` is not such a name.
std::optional<pid_t> maker_of(std::string_view name, std::string_view prefix);

// Whether a process with this id exists (another user's counts too).
bool process_is_running(pid_t pid);

}  // namespace veltrano::shell
