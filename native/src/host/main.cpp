#include "context/app_context.h"
#include "host/env_file.h"
#include "host/startup.h"
#include "shell/platform.h"

int main() {
  veltrano::host::StartupSteps steps;
  steps.load_environment = &veltrano::env_file::load_dotenv;
  steps.assets = veltrano::context::embedded_asset_table();
  steps.build_context = &veltrano::context::build_app_context;
  steps.make_platform = &veltrano::shell::make_default_platform;
  return veltrano::host::run_application(steps);
}
