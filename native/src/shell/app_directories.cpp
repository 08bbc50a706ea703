/*
 * Works out an application's data, configuration and cache folders from the environment; it only
 * builds the paths and creates nothing.
 */
#include "shell/app_directories.h"

#include <cstdlib>

namespace veltrano::shell {
namespace {

std::filesystem::path base_directory(const char* variable, const char* home_relative) {
  // A relative or empty value counts as unset, so XDG_DATA_HOME=data still gives .local/share
  // under HOME, or under /tmp when HOME is missing or empty.
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / home_relative;
}

}  // namespace

AppDirectories app_directories_for(const std::string& identifier) {
  return AppDirectories{base_directory("XDG_DATA_HOME", ".local/share") / identifier,
                        base_directory("XDG_CONFIG_HOME", ".config") / identifier,
                        base_directory("XDG_CACHE_HOME", ".cache") / identifier};
}

}  // namespace veltrano::shell
