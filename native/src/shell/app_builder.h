#pragma once

#include <memory>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "shell/command_bridge.h"
#include "shell/platform.h"
#include "shell/service.h"

namespace veltrano::shell {

// The bridge's access check over the capability tables. The webview label is
// the window's: each window holds exactly one web view. Only the top-level
// frame of one of the application's own pages counts as that page.
AccessCheck access_check_for(const context::AccessAuthority& authority);

// Collects the services and the application's command handler, then runs the
// shell with an application context.
class AppBuilder {
 public:
  AppBuilder();
  AppBuilder& register_service(std::unique_ptr<Service> service);
  AppBuilder& set_command_handler(CommandHandler handler);

  // The registered services' keys, in registration order (the core's own
  // services are not listed).
  std::vector<std::string> service_keys() const;

  // Every service the bridge dispatches to: the core's, then the registered.
  std::vector<Service*> services() const;

  // Fails when the shell could not run.
  Status run(const context::AppContext& context, Platform& platform, StartedHook on_started = {});

 private:
  std::vector<std::unique_ptr<Service>> core_services_;
  std::vector<std::unique_ptr<Service>> services_;
  CommandHandler handler_;
};

}  // namespace veltrano::shell
