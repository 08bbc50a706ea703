#pragma once

#include <string>

#include "shell/service.h"

namespace veltrano::shell {

inline Error unsupported_command(std::string_view service, std::string_view command) {
  return Error{"not_found",
               "plugin:" + std::string(service) + "|" + std::string(command) + " is not supported by this shell"};
}

// A core service whose commands this shell cannot carry out (menus, trays,
// images held for the page): each command answers an error naming it.
class UnsupportedService final : public Service {
 public:
  explicit UnsupportedService(std::string key) : key_(std::move(key)) {}

  std::string_view key() const override { return key_; }

  void handle(const ServiceCall& call, const Responder& responder) override {
    responder.reject(unsupported_command(key_, call.command));
  }

 private:
  std::string key_;
};

}  // namespace veltrano::shell
