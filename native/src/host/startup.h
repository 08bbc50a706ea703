#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "context/app_context.h"
#include "shell/app_builder.h"
#include "shell/platform.h"

namespace veltrano::host {

constexpr std::size_t CONTEXT_THREAD_STACK_BYTES = 8 * 1024 * 1024;
// The thread's recorded name; Linux shows only its first 15 bytes.
constexpr const char* CONTEXT_THREAD_NAME = "veltrano-shell-build-app-context";
constexpr int STARTUP_FAILURE_STATUS = 101;

constexpr const char* THREAD_FAILURE_TEXT = "unable to create thread with 8MiB stack";
constexpr const char* CONTEXT_FAILURE_TEXT = "veltrano shell: the generated application context failed during creation";
constexpr const char* RUN_FAILURE_TEXT = "error while running veltrano shell application";

// What start-up depends on, so tests can make each step fail.
struct StartupSteps {
  std::function<void()> load_environment;
  const context::AssetTableData* assets = nullptr;
  std::function<context::AppContext(context::AssetTable)> build_context;
  std::function<std::unique_ptr<shell::Platform>()> make_platform;
  std::string window_class;             // the windows' class, known before the context
  shell::StartedHook on_shell_started;  // empty in the product
  std::size_t context_stack_bytes = CONTEXT_THREAD_STACK_BYTES;
};

// Registers the shell's services and the command handler in their order.
void register_services(shell::AppBuilder& builder);

// Runs the whole start-up and the event loop. Returns 0 when the application
// ends normally; on a start-up failure it writes its line to standard error
// and ends the process with status 101.
int run_application(const StartupSteps& steps);

// The name the context thread carries, as recorded by the last start-up.
std::string recorded_context_thread_name();

}  // namespace veltrano::host
