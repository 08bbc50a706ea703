#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>

#include "shell/result.h"

namespace veltrano::shell {

// The folders an installation works in beside the installed directory, named
// after the installing process and a number of its own: the unpacked
// archive, ".<name>.update-<pid>-<n>", and the bundle lifted out of it (then
// the old installation on its way out), ".<name>.incoming-<pid>-<n>". Each
// call gives a name no earlier call of this process gave; the number starts
// at random, so a restarted image of the process (same id) does not meet
// its predecessor's names either.
std::filesystem::path staging_folder(const std::filesystem::path& installed);
std::filesystem::path incoming_folder(const std::filesystem::path& installed);

// Such folders beside `installed` whose process has ended, as a killed
// installation leaves them. A folder of a running process is left alone: it
// may be another copy of the application installing at this moment. Those
// of this process are left too unless `this_process_too`: only an
// installation that holds the install lock knows that none of them is in use.
std::vector<std::filesystem::path> abandoned_update_folders(const std::filesystem::path& installed,
                                                            bool this_process_too = false);

void remove_update_folders(const std::vector<std::filesystem::path>& folders);

// A release's download in the download folder:
// "update-<version>-<pid>-<n>.tar.gz", one file per download.
inline constexpr const char* DOWNLOAD_PREFIX = "update-";
inline constexpr const char* DOWNLOAD_SUFFIX = ".tar.gz";

// Creates a download's file, never opening one that is already there, and
// locks it for as long as it stays open, so that no sweep takes a download
// still arriving.
Result<std::FILE*> open_locked_download(const std::filesystem::path& file);

// Removes the downloads in `directory` that nobody holds locked: what a
// download killed half-way, or a verified one never installed, left behind.
void sweep_partial_downloads(const std::filesystem::path& directory);

}  // namespace veltrano::shell
