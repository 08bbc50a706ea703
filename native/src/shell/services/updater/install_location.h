#pragma once

#include <filesystem>
#include <string>

#include "shell/result.h"
#include "shell/services/updater/bundle_installer.h"
#include "shell/services/updater/bundle_marker.h"

namespace veltrano::shell {

// The folder an update would replace, and whether it may.
struct InstallLocation {
  // The release folder and its program's path in it; for a program outside
  // any release folder, the program's own folder and name.
  InstallTarget target;
  // The folder carries the marker for this application, declares the
  // running program as its program and holds nothing the marker does not
  // list.
  bool is_bundle = false;
  // This user may change the folder and the folder that holds it (the update
  // is unpacked beside it and swapped in).
  bool writable = false;

  bool replaceable() const { return is_bundle && writable; }
  // ok when replaceable; otherwise why not.
  Status replace_permitted() const;
};

// A release's program lies at most this many folders below the release
// folder: the folders above the running program that are looked at.
inline constexpr int MAX_PROGRAM_DEPTH = 3;

// Whether `folder` may be replaced as the installation of `identifier`: the
// rule replace_permitted applies. Read afresh on every call.
Status folder_replace_permitted(const std::filesystem::path& folder, const std::string& identifier);

// `executable` is the running program's path as the kernel resolved it
// (/proc/self/exe): every link on the way is followed, so the ~/.local/bin
// link of a per-user install leads to the installed folder. The release
// folder is the nearest folder above it whose marker declares it.
InstallLocation locate_installation(const std::filesystem::path& executable, const std::string& identifier);

}  // namespace veltrano::shell
