#pragma once
// Releases the update feed offers: archives in a folder, each with its minisign signature.
//
//   veltrano-<version>.tar.gz                   for every target and architecture
//   veltrano-<version>-<target>-<arch>.tar.gz   for one target and architecture
//   <archive>.minisig                           required; archives without one are ignored
//   <archive>.notes                             optional release notes
//   <archive>.json                              optional manifest entry, as scripts/release.sh
//                                               writes it: served as it is, in place of one
//                                               built from the files above
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace standin {

struct SemVer {
  long major = 0, minor = 0, patch = 0;
  std::string pre;  // pre-release tag; a release without one sorts after any with one
};

std::optional<SemVer> parse_semver(const std::string& text);
int compare_semver(const SemVer& a, const SemVer& b);

struct Release {
  std::string version;
  SemVer semver;
  std::string target, arch;  // empty: any
  std::string file;          // archive name inside the folder
  std::string signature;     // content of the .minisig file
  std::string notes;
  std::string pub_date;  // RFC 3339, from the archive's modification time
  std::string entry;     // content of the .json manifest entry; empty when there is none
};

std::vector<Release> scan_releases(const std::string& dir);

// The newest release for the target and architecture that is newer than `current`.
std::optional<Release> newest_release(const std::vector<Release>& releases, const SemVer& current,
                                      const std::string& target, const std::string& arch);

}  // namespace standin
