#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"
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

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // URL templates
  std::string public_key;              // minisign, as the configuration holds it
  std::string current_version;
  std::string target = UPDATE_TARGET;
  std::string arch = UPDATE_ARCH;
  InstallTarget install;
  std::string extra_ca_file;
  std::filesystem::path download_directory;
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

// True when `candidate` is a newer semantic version than `current`.
bool is_newer_version(const std::string& candidate, const std::string& current);

// Checks the feed, downloads and verifies a release, installs it. Blocking:
// the service runs it on its workers.
class Updater {
 public:
  // A download event: {"event": "Started", "data": {"contentLength": n}},
  // {"event": "Progress", "data": {"chunkLength": n}}, {"event": "Finished"}.
  using Progress = std::function<void(const nlohmann::json& event)>;

  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  std::string endpoint_url(const std::string& url_template) const;

  // nullopt when the feed has nothing newer (204, or an older version).
  Result<std::optional<ReleaseManifest>> check() const;

  // Downloads the release archive and verifies its signature; the path of
  // the verified file. Nothing is installed here.
  Result<std::filesystem::path> download(const ReleaseManifest& release, const Progress& progress) const;

  Status install(const std::filesystem::path& verified_archive) const;

  const UpdaterSettings& settings() const { return settings_; }

 private:
  UpdaterSettings settings_;
};

}  // namespace veltrano::shell
