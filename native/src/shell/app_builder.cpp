#include "shell/app_builder.h"

namespace veltrano::shell {

AppBuilder& AppBuilder::register_service(std::unique_ptr<Service> service) {
  services_.push_back(std::move(service));
  return *this;
}

AppBuilder& AppBuilder::set_command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

std::vector<std::string> AppBuilder::service_keys() const {
  std::vector<std::string> keys;
  for (const auto& service : services_) keys.emplace_back(service->key());
  return keys;
}

std::optional<std::string> AppBuilder::run(context::AppContext context, Platform& platform, StartedHook on_started) {
  std::vector<Service*> services;
  for (const auto& service : services_) services.push_back(service.get());
  CommandBridge bridge(services, handler_, AccessCheck{});
  return platform.run(ShellSetup{context, bridge, services, std::move(on_started)});
}

}  // namespace veltrano::shell
