/*
 * Reads the maker's process id out of a file name and tells whether that process exists.
 */
#include "shell/leftovers.h"

#include <signal.h>

#include <cerrno>
#include <string>

namespace veltrano::shell {
namespace {

// No process id has more digits than this.
constexpr std::size_t MAX_PID_DIGITS = 9;

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// With the prefix "tmp-", "tmp-123" and "tmp-123-4" give 123, while "tmp-123-" and "tmp-12x" give
// nothing.
std::optional<pid_t> maker_of(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = name.substr(prefix.size());
  std::string_view pid = rest.substr(0, rest.find('-'));
  if (pid.size() < rest.size() && !all_digits(rest.substr(pid.size() + 1))) return std::nullopt;
  if (!all_digits(pid) || pid.size() > MAX_PID_DIGITS) return std::nullopt;
  // At most nine digits get here, so the number fits.
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

// Signal 0 delivers nothing and only checks; EPERM means the process exists.
bool process_is_running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace veltrano::shell
