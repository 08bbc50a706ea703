#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "shell/result.h"
#include "shell/services/updater/archive_limits.h"
#include "shell/services/updater/bundle_installer.h"

namespace veltrano::shell {

#if defined(__x86_64__)
inline constexpr const char* UPDATE_ARCH = "x86_64";
#elif defined(__aarch64__)
inline constexpr const char* UPDATE_ARCH = "aarch64";
#else
inline constexpr const char* UPDATE_ARCH = "unknown";
#endif
inline constexpr const char* UPDATE_TARGET = "linux";

// A release archive larger than this is refused, announced or not.
inline constexpr std::uint64_t MAX_UPDATE_DOWNLOAD_BYTES = 256ull * 1024 * 1024;
// The feed's answer is a short manifest; a longer one is refused unread.
inline constexpr std::size_t MAX_MANIFEST_BYTES = 1024 * 1024;
// A release's version names its download file, so it must fit in a name.
inline constexpr std::size_t MAX_RELEASE_VERSION_BYTES = 128;

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // URL templates
  std::string public_key;              // minisign, as the configuration holds it
  std::string current_version;
  std::string target = UPDATE_TARGET;
  std::string arch = UPDATE_ARCH;
  InstallTarget install;
  std::string extra_ca_file;
  std::filesystem::path download_directory;
  std::uint64_t max_download_bytes = MAX_UPDATE_DOWNLOAD_BYTES;
  ArchiveLimits archive_limits;
};

// What the feed says of a release.
struct ReleaseManifest {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;
  nlohmann::json raw;
};

Result<ReleaseManifest> parse_release_manifest(const std::string& text);

// True when `candidate` is a newer semantic version than `current`, by
// semantic-version precedence ("0.3.0-rc.10" is newer than "0.3.0-rc.9").
bool is_newer_version(const std::string& candidate, const std::string& current);

// Checks the feed, downloads and verifies a release, installs it. Blocking:
// the service runs it on its workers. libcurl, libsodium and libarchive are
// loaded by the first step that needs them; a failure to load is its error.
class Updater {
 public:
  // A download event: {"event": "Started", "data": {"contentLength": n}},
  // {"event": "Progress", "data": {"chunkLength": n}}, {"event": "Finished"}.
  using Progress = std::function<void(const nlohmann::json& event)>;

  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  std::string endpoint_url(const std::string& url_template) const;

  // nullopt when the feed has nothing newer (204, or an older version). Each
  // step stops, with an error, soon after `stop` is set.
  Result<std::optional<ReleaseManifest>> check(const std::stop_token& stop = {}) const;

  // Downloads the release archive over https into the download directory,
  // verifying its signature over the bytes as they arrive; the path of the
  // verified file. An archive larger than the limit, or longer than its
  // announced length, is refused while it arrives and leaves no file; so
  // does a download that `stop` ends. The file is locked while it is written
  // (see sweep_partial_downloads). Nothing is installed here.
  Result<std::filesystem::path> download(const ReleaseManifest& release, const Progress& progress,
                                         const std::stop_token& stop = {}) const;

  // Installs the verified archive over the installed folder under `held`, the
  // install lock of that folder, checking `rule` just before and after the
  // swap (install_bundle), then has the new release refresh what the
  // installed copy keeps outside it (its install.sh --refresh). The archive
  // is removed either way. The path of the program now installed, which a
  // restart runs: a release may move it within the folder. Before the
  // installed folder is swapped, `stop` rolls the installation back; once it
  // is swapped, it finishes.
  Result<std::filesystem::path> install(const std::filesystem::path& verified_archive, const InstallLock& held,
                                        const FolderRule& rule = {}, const std::stop_token& stop = {}) const;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
};

}  // namespace veltrano::shell
