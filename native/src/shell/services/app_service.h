#pragma once

#include "shell/service.h"

namespace veltrano::shell {

// The shell's own version, distinct from the application's.
inline constexpr const char* SHELL_VERSION = "1.0.0";

// Name, version and identity of the application, from the context's
// package information and configuration.
class AppService final : public Service {
 public:
  std::string_view key() const override { return "app"; }
  void handle(const ServiceCall& call, const Responder& responder) override;
  std::vector<std::string_view> commands() const override {
    return {"version", "name", "identifier", "shell_version", "bundle_type"};
  }
};

}  // namespace veltrano::shell
