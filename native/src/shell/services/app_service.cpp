#include "shell/services/app_service.h"

#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {

void AppService::handle(const ServiceCall& call, const Responder& responder) {
  const context::AppContext& context = runtime_->context();
  const std::string& command = call.command;
  // register_listener and remove_listener serve mobile back-button events,
  // which a desktop window never has.
  if (!carries_out(command)) return responder.reject(unsupported_command(key(), command));
  if (command == "version") return responder.resolve(context.package.version.to_string());
  if (command == "name") return responder.resolve(context.package.name);
  if (command == "identifier") return responder.resolve(context.config.identifier);
  if (command == "shell_version") return responder.resolve(SHELL_VERSION);
  // Installed as a plain directory, not as one of the system's package kinds.
  responder.resolve(nullptr);
}

}  // namespace veltrano::shell
