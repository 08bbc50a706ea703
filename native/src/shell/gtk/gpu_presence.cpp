#include "shell/gtk/gpu_presence.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>

#include <system_error>

namespace veltrano::shell::gtk {
namespace {

// Read as Mesa reads it: "1", "y", "yes", "t" or "true" in any case force
// software; anything else leaves the default.
bool forced_software(const char* value) {
  if (value == nullptr) return false;
  for (const char* yes : {"1", "y", "yes", "t", "true"}) {
    if (strcasecmp(value, yes) == 0) return true;
  }
  return false;
}

}  // namespace

bool gpu_rendering_available(const std::filesystem::path& dri_dir, const char* libgl_always_software) {
  if (forced_software(libgl_always_software)) return false;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri_dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("renderD") && access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

void choose_compositing(WebKitSettings* settings) {
  if (!gpu_rendering_available("/dev/dri", std::getenv("LIBGL_ALWAYS_SOFTWARE"))) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

}  // namespace veltrano::shell::gtk
