#pragma once

#include <string>

#include "shell/service.h"

namespace veltrano::shell {

// A registered service whose commands this shell does not carry out yet.
class PendingService final : public Service {
 public:
  explicit PendingService(std::string key) : key_(std::move(key)) {}

  std::string_view key() const override { return key_; }

  void handle(const ServiceCall& call, const Responder& responder) override {
    responder.reject_message("Command plugin:" + key_ + "|" + call.command + " is not available in this shell");
  }

 private:
  std::string key_;
};

}  // namespace veltrano::shell
