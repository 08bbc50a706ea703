#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/invocation.h"
#include "shell/responder.h"
#include "shell/result.h"
#include "shell/service.h"

namespace veltrano::shell {

// The application's own command handler: answers and returns true for a
// command it knows, returns false (without answering) for any other.
using CommandHandler = std::function<bool(const Invocation&, const Responder&)>;

// Whether a service command may run for the calling window and page: the
// scopes it runs under, or the refusal the page sees.
using AccessCheck = std::function<Result<CallScopes>(const std::string& command_key, const CallOrigin&)>;

// Routes every page command: "plugin:" commands to their service after the
// access check, all others to the application's handler. Every call gets
// exactly one answer: a handler that throws is answered with the error.
class CommandBridge {
 public:
  CommandBridge(std::vector<Service*> services, CommandHandler handler, AccessCheck access_check);

  void dispatch(const Invocation& call, const Responder& responder) const;

 private:
  void route(const Invocation& call, const Responder& responder) const;
  Service* find_service(std::string_view key) const;

  std::vector<Service*> services_;
  CommandHandler handler_;
  AccessCheck access_check_;
};

}  // namespace veltrano::shell
