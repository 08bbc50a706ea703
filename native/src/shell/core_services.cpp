/*
 * Builds the list of the shell's built-in services and hands their ownership to the caller, who
 * must keep them alive while raw pointers to them are in use.
 */
#include "shell/core_services.h"

#include "shell/services/app_service.h"
#include "shell/services/event_service.h"
#include "shell/services/path_service.h"
#include "shell/services/unsupported_service.h"
#include "shell/services/window_service.h"

namespace veltrano::shell {

std::vector<std::unique_ptr<Service>> make_core_services() {
  std::vector<std::unique_ptr<Service>> services;
  services.push_back(std::make_unique<AppService>());
  services.push_back(std::make_unique<EventService>());
  services.push_back(std::make_unique<WindowService>());
  services.push_back(std::make_unique<PathService>());
  // One class stands in for these five keys, each instance under its own key.
  for (const char* key : {"image", "menu", "resources", "tray", "webview"}) {
    services.push_back(std::make_unique<UnsupportedService>(key));
  }
  return services;
}

}  // namespace veltrano::shell
