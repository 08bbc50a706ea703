#pragma once

#include <filesystem>
#include <vector>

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

}  // namespace veltrano::shell
