#pragma once

#include <cstdio>
#include <filesystem>
#include <vector>

#include "shell/result.h"

namespace veltrano::shell {

// The folders an installation works in beside the installed directory, named
// after the installing process: the unpacked archive, ".<name>.update-<pid>",
// and the bundle lifted out of it (then the old installation on its way
// out), ".<name>.incoming-<pid>".
std::filesystem::path staging_folder(const std::filesystem::path& installed);
std::filesystem::path incoming_folder(const std::filesystem::path& installed);

// Such folders beside `installed` whose process has ended, as a killed
// installation leaves them. A folder of a running process is left alone: it
// may be another copy of the application installing at this moment. Those
// of this process are left too; an installation clears its own before use.
std::vector<std::filesystem::path> abandoned_update_folders(const std::filesystem::path& installed);

void remove_update_folders(const std::vector<std::filesystem::path>& folders);

// A release's download in the download folder: "update-<version>.tar.gz".
inline constexpr const char* DOWNLOAD_PREFIX = "update-";
inline constexpr const char* DOWNLOAD_SUFFIX = ".tar.gz";

// Opens a download's file for writing, emptied, and locks it for as long as
// it stays open, so that no sweep takes a download still arriving. Refused
// while another process holds the lock.
Result<std::FILE*> open_locked_download(const std::filesystem::path& file);

// Removes the downloads in `directory` that nobody holds locked: what a
// download killed half-way, or a verified one never installed, left behind.
void sweep_partial_downloads(const std::filesystem::path& directory);

}  // namespace veltrano::shell
