#pragma once

#include <filesystem>
#include <string>

#include "shell/result.h"
#include "shell/services/updater/bundle_installer.h"

namespace veltrano::shell {

// Every release bundle carries this file in its folder: the application's
// identifier on the first line, then the path of each file the bundle ships,
// one a line, relative to the folder.
inline constexpr const char* BUNDLE_MARKER_FILE = ".veltrano-bundle";

// The folder an update would replace, and whether it may.
struct InstallLocation {
  InstallTarget target;
  // The folder carries the marker for this application, lists the executable
  // and holds nothing the marker does not list.
  bool is_bundle = false;
  // This user may change the folder and the folder that holds it (the update
  // is unpacked beside it and swapped in).
  bool writable = false;

  bool replaceable() const { return is_bundle && writable; }
  // ok when replaceable; otherwise why not.
  Status replace_permitted() const;
};

// Whether `folder` may be replaced as the installation of `identifier` whose
// executable is `executable_name`: the rule replace_permitted applies. Read
// afresh on every call.
Status folder_replace_permitted(const std::filesystem::path& folder, const std::string& executable_name,
                                const std::string& identifier);

// `executable` is the running program's path as the kernel resolved it
// (/proc/self/exe): every link on the way is followed, so the ~/.local/bin
// link of a per-user install leads to the installed folder.
InstallLocation locate_installation(const std::filesystem::path& executable, const std::string& identifier);

}  // namespace veltrano::shell
