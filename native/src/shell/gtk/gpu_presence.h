#pragma once

#include <filesystem>

namespace veltrano::shell::gtk {

// Whether this user can render on a GPU: some DRM render node ("renderD*")
// under `dri_dir` that this user may open for reading and writing, and
// software GL not forced (`libgl_always_software` is the value of
// LIBGL_ALWAYS_SOFTWARE, or null when unset). Without one, GL is Mesa's
// software rasteriser, and the engine's GPU compositing only emulates a GPU
// on the processor, at a high cost in memory.
bool gpu_rendering_available(const std::filesystem::path& dri_dir, const char* libgl_always_software);

}  // namespace veltrano::shell::gtk
