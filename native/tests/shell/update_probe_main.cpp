// A stand-in installed application for the updater's tests: it updates its
// own directory from a feed and restarts itself the way the process service
// does; the restarted run reports the version written beside it.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "shell/services/process_service.h"
#include "shell/services/updater/install_lock.h"
#include "shell/services/updater/update_leftovers.h"
#include "shell/services/updater/updater.h"

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string version_beside(const std::filesystem::path& directory) {
  std::ifstream file(directory / "version.txt");
  std::string version;
  std::getline(file, version);
  return version;
}

}  // namespace

int main() {
  using namespace veltrano::shell;
  ProcessImage image = current_process_image();
  std::filesystem::path directory = std::filesystem::path(image.executable).parent_path();
  if (!env("PROBE_RESTARTED").empty()) {
    std::cout << version_beside(directory) << std::endl;
    return 0;
  }
  // As the application does at start: what a killed installation or
  // download left goes.
  remove_update_folders(abandoned_update_folders(directory));
  sweep_partial_downloads(env("PROBE_DOWNLOADS"));
  UpdaterSettings settings;
  settings.endpoints = {env("PROBE_FEED")};
  settings.public_key = env("PROBE_PUBKEY");
  settings.current_version = version_beside(directory);
  settings.install = InstallTarget{directory, std::filesystem::path(image.executable).filename().string()};
  settings.extra_ca_file = env("PROBE_CA");
  settings.download_directory = env("PROBE_DOWNLOADS");
  Updater updater(settings);
  auto release = updater.check();
  if (!release || !release->has_value()) {
    std::cout << "check: " << (release ? "no update" : release.error().message) << std::endl;
    return 2;
  }
  auto archive = updater.download(**release, [](const nlohmann::json&) {});
  if (!archive) {
    std::cout << "download: " << archive.error().message << std::endl;
    return 3;
  }
  auto lock = InstallLock::acquire(directory);
  if (!lock) {
    std::cout << "install: " << lock.error().message << std::endl;
    return 4;
  }
  auto installed = updater.install(*archive, *lock);
  if (!installed) {
    std::cout << "install: " << installed.error().message << std::endl;
    return 4;
  }
  restart_from(installed->string());
  setenv("PROBE_RESTARTED", "1", 1);
  std::cout << exec_process_image(restart_image(image)) << std::endl;
  return 5;
}
