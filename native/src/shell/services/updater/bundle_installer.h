#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

#include "shell/result.h"
#include "shell/services/updater/archive_limits.h"

namespace veltrano::shell {

// The installed application: the directory that holds the executable and
// its files, and the executable's name in it.
struct InstallTarget {
  std::filesystem::path directory;
  std::string executable_name;
};

// The entry checks and limits of install_bundle over an archive's bytes,
// as it reads the headers before it writes anything.
Status check_archive_entries(std::string_view bytes, const ArchiveLimits& limits = {});

// What an update step answers when the application's end stopped it.
inline Error update_stopped() { return Error{"stopped", "the update stopped: the application is closing"}; }

// Unpacks a gzip-compressed tar archive of the application next to the
// installed directory and swaps the two in one step. The archive may hold the
// files directly or inside one top-level directory; it must contain the
// program its release marker declares (without a marker, the executable of
// `target`). It may hold only regular files, directories, symbolic links
// that end inside the application's folder and hard links to its own files,
// none with the setuid, setgid or sticky bit; anything else refuses the whole
// archive, as does an archive past `limits` (counted before anything is
// written and again while writing) or larger than the free space. Modes are
// installed without write access for group and others. Any failure leaves the
// installed directory as it was. `stop`, set before the swap, rolls the
// installation back at the next entry or block; after it, nothing is left to
// stop.
Status install_bundle(const std::filesystem::path& archive, const InstallTarget& target,
                      const ArchiveLimits& limits = {}, const std::stop_token& stop = {});

}  // namespace veltrano::shell
