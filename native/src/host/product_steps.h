#pragma once

#include "host/startup.h"

namespace veltrano::host {

// The product's start-up: the .env loader, the embedded asset table, the
// generated context and the GTK platform.
StartupSteps product_startup_steps();

}  // namespace veltrano::host
