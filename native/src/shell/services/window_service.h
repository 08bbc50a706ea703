#pragma once

#include <string>
#include <vector>

#include "shell/service.h"

namespace veltrano::shell {

// The attribute that marks the page's drag region.
inline constexpr const char* DRAG_REGION_ATTRIBUTE = "data-shell-drag-region";

// Window operations and queries. Commands act on the window named by the
// `label` argument, else on the calling window; they arrive on the main
// thread, where the window may be touched.
class WindowService final : public Service {
 public:
  std::string_view key() const override { return "window"; }
  void handle(const ServiceCall& call, const Responder& responder) override;
  std::vector<std::string_view> commands() const override;
  std::vector<std::string> page_scripts() const override;
};

}  // namespace veltrano::shell
