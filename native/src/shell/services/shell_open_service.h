#pragma once

#include <string>
#include <vector>

#include "shell/service.h"

namespace veltrano::shell {

// Only web, mail and telephone addresses without control bytes are handed to
// the system.
bool is_openable_address(const std::string& address);

// "open": hands an address to the system's default handler. Its page script
// sends the top page's links to outside addresses there: those with target
// "_blank" instead of a new web view, the others instead of leaving the
// application.
class ShellOpenService final : public Service {
 public:
  std::string_view key() const override { return "shell"; }
  void handle(const ServiceCall& call, const Responder& responder) override;
  std::vector<std::string_view> commands() const override { return {"open"}; }
  std::vector<std::string> page_scripts() const override;
};

}  // namespace veltrano::shell
