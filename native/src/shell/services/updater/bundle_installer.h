#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "shell/result.h"
#include "shell/services/updater/archive_limits.h"
#include "shell/services/updater/install_lock.h"

namespace veltrano::shell {

// The installed application: the directory that holds the executable and
// its files, and the executable's name in it.
struct InstallTarget {
  std::filesystem::path directory;
  std::string executable_name;
};

// The rule a folder must meet to be replaced, or to have been replaced:
// ok, or why not.
using FolderRule = std::function<Status(const std::filesystem::path& folder)>;

// The entry checks and limits of install_bundle over an archive's bytes,
// as it reads the headers before it writes anything.
Status check_archive_entries(std::string_view bytes, const ArchiveLimits& limits = {});

// What an update step answers when the application's end stopped it.
inline Error update_stopped() { return Error{"stopped", "the update stopped: the application is closing"}; }

// Unpacks a gzip-compressed tar archive of the application next to the
// installed directory and swaps the two in one step, under `held`, the
// install lock of that directory. The archive may hold the files directly or
// inside one top-level directory; it must contain the program its release
// marker declares (without a marker, the executable of `target`). It may hold
// only regular files, directories, symbolic links that end inside the
// application's folder and hard links to its own files, none with the
// setuid, setgid or sticky bit; anything else refuses the whole archive, as
// does an archive past `limits` (counted before anything is written and
// again while writing) or larger than the free space. Modes are installed
// without write access for group and others. `rule` is checked on the
// installed directory just before the swap, and on the old directory just
// after it: a file added meanwhile swaps the old one back. Any failure
// leaves the installed directory as it was, whole. `stop`, set before the
// swap, rolls the installation back at the next entry or block; after it,
// nothing is left to stop.
Status install_bundle(const std::filesystem::path& archive, const InstallTarget& target, const InstallLock& held,
                      const ArchiveLimits& limits = {}, const FolderRule& rule = {}, const std::stop_token& stop = {});

}  // namespace veltrano::shell
