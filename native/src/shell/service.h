#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "context/access_tables.h"
#include "shell/invocation.h"
#include "shell/responder.h"

namespace veltrano::shell {

class ShellRuntime;

// The command scopes of an admitted call: those its capability entries name,
// and its service's global scope.
struct CallScopes {
  std::vector<const context::CommandScope*> command;
  const context::CommandScope* global = nullptr;
};

// A command of one service, as the bridge hands it over once the access check
// has admitted it: "plugin:store|get" arrives as command "get".
struct ServiceCall {
  std::string command;
  const InvokeArgs& args;
  const CallOrigin& origin;
  CallScopes scopes{};
};

// A shell service, reached by the page as "plugin:<key>|<command>".
class Service {
 public:
  virtual ~Service() = default;

  virtual std::string_view key() const = 0;

  // Called once when the application runs, before the window opens. The
  // service keeps the runtime; on_attach adds a service's own set-up.
  void attach(ShellRuntime& runtime) {
    runtime_ = &runtime;
    on_attach(runtime);
  }

  // Must answer through the responder exactly once, now or later.
  virtual void handle(const ServiceCall& call, const Responder& responder) = 0;

  // The commands the service carries out, named as after "plugin:<key>|";
  // it answers any other as not found.
  virtual std::vector<std::string_view> commands() const { return {}; }
  bool carries_out(std::string_view command) const {
    auto names = commands();
    return std::find(names.begin(), names.end(), command) != names.end();
  }

  // Scripts the service adds to the top frame of every page at document
  // start. Each is the body of a function given `post(cmd, args)`, which
  // sends one command through the bridge and resolves with the reply
  // envelope {ok, value} or {ok: false, error}.
  virtual std::vector<std::string> page_scripts() const { return {}; }

 protected:
  virtual void on_attach(ShellRuntime& /*runtime*/) {}

  ShellRuntime* runtime_ = nullptr;  // set by attach
};

}  // namespace veltrano::shell
