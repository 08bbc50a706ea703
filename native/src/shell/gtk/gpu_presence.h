#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace veltrano::shell::gtk {

// Whether this user can render on a GPU: some DRM render node ("renderD*")
// under `dri_dir` that this user may open for reading and writing, and
// software GL not forced (`libgl_always_software` is the value of
// LIBGL_ALWAYS_SOFTWARE, or null when unset). Without one, GL is Mesa's
// software rasteriser, and the engine's GPU compositing only emulates a GPU
// on the processor, at a high cost in memory.
bool gpu_rendering_available(const std::filesystem::path& dri_dir, const char* libgl_always_software);

// Without a GPU, compositing the page's layers through GL means Mesa's
// software rasteriser in the web process: hundreds of MiB of emulated video
// memory and more processor time than drawing the page directly. WebGL
// still works either way. Decided from this machine's /dev/dri and
// environment; with a GPU the engine's default stays.
void choose_compositing(WebKitSettings* settings);

}  // namespace veltrano::shell::gtk
