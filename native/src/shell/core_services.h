#pragma once

#include <memory>
#include <vector>

#include "shell/service.h"

namespace veltrano::shell {

// The shell core's own services (app, event, window, path and the rest),
// present in every application before its registered services.
std::vector<std::unique_ptr<Service>> make_core_services();

}  // namespace veltrano::shell
