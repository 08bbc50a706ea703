#pragma once

#include "shell/service.h"

namespace veltrano::shell {

// Path helpers for the page and the application's own directories.
class PathService final : public Service {
 public:
  std::string_view key() const override { return "path"; }
  void handle(const ServiceCall& call, const Responder& responder) override;
};

}  // namespace veltrano::shell
