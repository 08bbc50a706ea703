#pragma once

#include <string>
#include <vector>

#include "shell/services/unsupported_service.h"

namespace veltrano::shell {

// A registered service that the capability admits no command of: only its
// page script takes effect, and whatever command that script calls is
// refused by the access check before it gets here.
class PageScriptService final : public Service {
 public:
  PageScriptService(std::string key, std::vector<std::string> scripts)
      : key_(std::move(key)), scripts_(std::move(scripts)) {}

  std::string_view key() const override { return key_; }
  std::vector<std::string> page_scripts() const override { return scripts_; }

  void handle(const ServiceCall& call, const Responder& responder) override {
    responder.reject(unsupported_command(key_, call.command));
  }

 private:
  std::string key_;
  std::vector<std::string> scripts_;
};

// The opener's link handling: a primary click without the meta key on a link
// that has an address and either target "_blank" or Ctrl/Shift held, to an
// http(s), mailto or tel address, is cancelled and handed to the opener.
// It listens in the bubbling phase, so a click the shell's own "_blank"
// handling has already cancelled is left alone.
std::string opener_link_script();

}  // namespace veltrano::shell
