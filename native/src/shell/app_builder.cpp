/*
 * Collects services and a command handler, then connects them to a context for one run of the
 * platform. The builder owns the services; the bridge and the platform get plain pointers to them,
 * so the builder must outlive the run.
 */
#include "shell/app_builder.h"

#include "shell/app_origin.h"
#include "shell/core_services.h"

namespace veltrano::shell {

// The returned check keeps a reference to the authority, which must therefore outlive it. A
// refusal from the authority is passed on as the check's own error.
AccessCheck access_check_for(const context::AccessAuthority& authority) {
  return [&authority](const std::string& command_key, const CallOrigin& origin) -> Result<CallScopes> {
    // A frame inside our page is not our page: its origin may be anyone's.
    bool own_page = origin.top_frame && is_app_page(origin.page_url);
    context::Caller caller{origin.window_label, origin.window_label, origin.page_url, own_page};
    auto grant = authority.resolve(command_key, caller);
    if (!grant) return grant.error();
    return CallScopes{grant->scopes, grant->global_scope};
  };
}

AppBuilder::AppBuilder() : core_services_(make_core_services()) {}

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

std::vector<Service*> AppBuilder::services() const {
  std::vector<Service*> all;
  for (const auto& service : core_services_) all.push_back(service.get());
  for (const auto& service : services_) all.push_back(service.get());
  return all;
}

Status AppBuilder::run(const context::AppContext& context, Platform& platform, StartedHook on_started) {
  std::vector<Service*> services = this->services();
  // The bridge lives on this stack frame and the setup is built around it, so neither may be used
  // once platform.run has returned.
  CommandBridge bridge(services, handler_, access_check_for(context.access));
  return platform.run(ShellSetup{context, bridge, services, std::move(on_started)});
}

}  // namespace veltrano::shell
