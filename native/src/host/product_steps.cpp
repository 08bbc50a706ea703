/*
 * Fills in the start-up steps for the product itself. The started hook and the context thread's
 * stack size keep the defaults that StartupSteps gives them.
 */
#include "host/product_steps.h"

#include "context/app_context.h"
#include "context/generated_config.h"
#include "host/env_file.h"
#include "shell/platform.h"

namespace veltrano::host {

StartupSteps product_startup_steps() {
  StartupSteps steps;
  steps.load_environment = &env_file::load_dotenv;
  steps.assets = context::embedded_asset_table();
  steps.build_context = &context::build_app_context;
  steps.make_platform = &shell::make_default_platform;
  steps.window_class = context::generated_package_info().short_name;
  return steps;
}

}  // namespace veltrano::host
