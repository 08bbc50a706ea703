/*
 * Runs the install.sh of an updated folder as a child process and waits for it, turning a failed
 * start, an end by signal or a non-zero exit status into an error that says the update itself is
 * in place.
 */
#include "shell/services/updater/installed_copy.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/services/updater/bundle_marker.h"

extern char** environ;

namespace veltrano::shell {
namespace {

Error not_refreshed(const std::string& why) {
  return Error{"install", "the update is installed, but its launcher, icons and metainfo are not refreshed: " + why};
}

}  // namespace

Status refresh_installed_copy(const std::filesystem::path& folder) {
  const std::filesystem::path script = folder / "install.sh";
  if (!read_bundle_marker(folder) || !std::filesystem::is_regular_file(script)) return ok_status();
  // argv takes pointers to mutable characters, so both arguments live in local buffers that
  // outlast the spawn.
  std::string path = script.string();
  char refresh[] = "--refresh";
  char* argv[] = {path.data(), refresh, nullptr};
  // The script inherits no descriptor of the window system's or the web
  // engine's, only the standard ones.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t child = 0;
  int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted here.
  if (failed != 0) return not_refreshed("install.sh cannot run: " + std::string(std::strerror(failed)));
  int status = 0;
  // A signal handled in this process can interrupt the wait; the child is still running then, so
  // wait again.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return not_refreshed("install.sh --refresh was stopped");
  if (WEXITSTATUS(status) != 0) {
    return not_refreshed("install.sh --refresh ended with status " + std::to_string(WEXITSTATUS(status)));
  }
  return ok_status();
}

}  // namespace veltrano::shell
