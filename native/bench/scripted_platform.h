#pragma once
// The default platform with one more registered service that only adds page
// scripts: how the benchmark and test programs put document-start scripts of
// their own beside the product's.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/platform.h"
#include "shell/services/page_script_service.h"

namespace veltrano::bench {

class ScriptedPlatform final : public shell::Platform {
 public:
  ScriptedPlatform(std::string key, std::vector<std::string> scripts) : scripts_(std::move(key), std::move(scripts)) {}

  void prepare(const std::string& window_class) override { inner_->prepare(window_class); }

  shell::Status run(const shell::ShellSetup& setup) override {
    std::vector<shell::Service*> services = setup.services;
    services.push_back(&scripts_);
    return inner_->run(shell::ShellSetup{setup.context, setup.bridge, services, setup.on_started});
  }

 private:
  std::unique_ptr<shell::Platform> inner_ = shell::make_default_platform();
  shell::PageScriptService scripts_;
};

}  // namespace veltrano::bench
