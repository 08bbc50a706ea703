#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "shell/command_bridge.h"
#include "shell/result.h"
#include "shell/service.h"

namespace veltrano::shell {

class ShellRuntime;

// Called on the main thread once the windows exist and their pages load.
using StartedHook = std::function<void(ShellRuntime&)>;

struct ShellSetup {
  const context::AppContext& context;
  const CommandBridge& bridge;
  const std::vector<Service*>& services;
  StartedHook on_started;
};

// The seam to the windowing system and web engine: the only code that knows
// GTK and WebKit lies behind it.
class Platform {
 public:
  virtual ~Platform() = default;

  // Called on the main thread while the application context is still being
  // built, with the class its windows will carry: what needs no context (the
  // display connection) starts here. run() reports a failure of it.
  virtual void prepare(const std::string& /*window_class*/) {}

  // Opens the configured windows and runs the event loop until the
  // application ends; fails when it could not run.
  virtual Status run(const ShellSetup& setup) = 0;
};

std::unique_ptr<Platform> make_default_platform();

}  // namespace veltrano::shell
