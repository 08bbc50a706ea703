#pragma once

#include <optional>
#include <string_view>

namespace veltrano::env_file {

// What a variable lets the one who sets it steer in this process or one it
// starts (the web engine's processes, a browser opened for a link): the code
// that is loaded, the folders where data is kept or read, the programs and
// servers it talks to (display, buses, link handlers), the network path of
// its requests, or the certificates it trusts and where TLS secrets are
// written. nullopt for a variable that steers none of these.
std::optional<std::string_view> steered_by(std::string_view key);

}  // namespace veltrano::env_file
