/*
 * Sends each page command either to the application's handler or to a service chosen by its key.
 * dispatch wraps route so that exceptions become rejections; route tells the two kinds apart by
 * prefix, asks the access check about service commands, and passes the scopes it grants on to the
 * service.
 */
#include "shell/command_bridge.h"

namespace veltrano::shell {
namespace {

constexpr std::string_view PLUGIN_PREFIX = "plugin:";

Error command_not_found(const std::string& name) { return Error{"not_found", "Command " + name + " not found"}; }

}  // namespace

// The service pointers are not owned, so the services must outlive the bridge.
CommandBridge::CommandBridge(std::vector<Service*> services, CommandHandler handler, AccessCheck access_check)
    : services_(std::move(services)), handler_(std::move(handler)), access_check_(std::move(access_check)) {}

Service* CommandBridge::find_service(std::string_view key) const {
  for (Service* service : services_) {
    // The first match wins, so with duplicate keys the order of the list decides.
    if (service->key() == key) return service;
  }
  return nullptr;
}

void CommandBridge::dispatch(const Invocation& call, const Responder& responder) const {
  // Nothing thrown by a handler may reach the platform's event loop; a call
  // already answered keeps its answer.
  try {
    route(call, responder);
  } catch (const std::exception& error) {
    responder.reject_message(error.what());
  } catch (...) {
    responder.reject_message("Command " + call.command + " failed");
  }
}

void CommandBridge::route(const Invocation& call, const Responder& responder) const {
  const std::string& name = call.command;
  if (name.rfind(PLUGIN_PREFIX, 0) != 0) {
    // The application's own commands are never looked up in the tables.
    if (!handler_ || !handler_(call, responder)) {
      responder.reject(command_not_found(name));
    }
    return;
  }

  CallScopes scopes;
  if (access_check_) {
    // The check sees the full name, prefix included, and comes before any lookup, so a refused
    // call gets the refusal even where the service does not exist.
    Result<CallScopes> decision = access_check_(name, call.origin);
    if (!decision) {
      responder.reject(decision.error());
      return;
    }
    scopes = std::move(*decision);
  }
  std::string_view rest = std::string_view(name).substr(PLUGIN_PREFIX.size());
  // Splits at the first bar: "plugin:window|close" gives the key "window" and the command "close".
  // Any later bar stays in the command.
  auto bar = rest.find('|');
  if (bar == std::string_view::npos) {
    responder.reject(command_not_found(name));
    return;
  }
  Service* service = find_service(rest.substr(0, bar));
  if (!service) {
    responder.reject(Error{"not_found", "plugin " + std::string(rest.substr(0, bar)) + " not found"});
    return;
  }
  service->handle(ServiceCall{std::string(rest.substr(bar + 1)), call.args, call.origin, std::move(scopes)}, responder);
}

}  // namespace veltrano::shell
