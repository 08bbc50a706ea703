#pragma once

#include <filesystem>
#include <string>

namespace veltrano::shell {

// The application's own directories, derived from its identifier under the
// user's XDG base directories.
struct AppDirectories {
  std::filesystem::path data;
  std::filesystem::path config;
  std::filesystem::path cache;
};

AppDirectories app_directories_for(const std::string& identifier);

}  // namespace veltrano::shell
