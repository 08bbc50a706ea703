/*
 * Brings the application up: the environment is loaded, the services are registered, and the
 * context is built on a second thread while the calling thread prepares the platform. The two meet
 * at a join, after which the event loop runs. The context comes back through a ContextJob on the
 * caller's stack. A failed step that is reported here ends the process through fail_startup, so
 * run_application returns only after a normal run.
 */
#include "host/startup.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

#include "host/command_handler.h"
#include "shell/services/http/http_service.h"
#include "shell/services/page_script_service.h"
#include "shell/services/process_service.h"
#include "shell/services/shell_open_service.h"
#include "shell/services/store/store_service.h"
#include "shell/services/updater/updater_service.h"

namespace veltrano::host {
namespace {

// Linux keeps at most 15 bytes of a thread's name.
constexpr std::size_t OS_THREAD_NAME_BYTES = 15;

// Guards the name below: the context thread writes it while another thread may be asking for it.
std::mutex g_name_mutex;
std::string g_recorded_thread_name;

// Shared by both threads and owned by run_application's stack frame, so that frame must outlive
// the thread. The result stays empty when the build throws.
struct ContextJob {
  const StartupSteps* steps;
  context::AssetTable assets;
  std::optional<context::AppContext> result;
};

void* build_context_on_thread(void* argument) {
  auto* job = static_cast<ContextJob*>(argument);
  std::string name(CONTEXT_THREAD_NAME);
  // A name over the limit is refused with ERANGE, not shortened, so it is cut here: the 32
  // characters become "veltrano-shell-".
  pthread_setname_np(pthread_self(), name.substr(0, OS_THREAD_NAME_BYTES).c_str());
  {
    std::lock_guard lock(g_name_mutex);
    g_recorded_thread_name = name;
  }
  // An exception leaving a thread's start function would terminate the process at once. Caught
  // here, it becomes an empty result that the joining thread turns into the start-up failure.
  try {
    job->result.emplace(job->steps->build_context(job->assets));
  } catch (const std::exception& error) {
    std::cerr << "thread '" << name << "' failed: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "thread '" << name << "' failed\n";
  }
  return nullptr;
}

// std::exit runs the static destructors but does not unwind the stack, so the caller's builder and
// platform are not destroyed.
[[noreturn]] void fail_startup(const std::string& line) {
  std::cerr << line << std::endl;
  std::exit(STARTUP_FAILURE_STATUS);
}

}  // namespace

void register_services(shell::AppBuilder& builder) {
  builder.register_service(std::make_unique<shell::ProcessService>());
  builder.set_command_handler(&dispatch_invoke);
  builder.register_service(std::make_unique<shell::UpdaterService>());
  builder.register_service(std::make_unique<shell::HttpService>());
  builder.register_service(std::make_unique<shell::StoreService>());
  builder.register_service(
      std::make_unique<shell::PageScriptService>("opener", std::vector<std::string>{shell::opener_link_script()}));
  builder.register_service(std::make_unique<shell::ShellOpenService>());
  // No page script: replacing the page's alert and confirm with commands
  // that no capability admits left confirm answering a Promise, which reads
  // as "yes"; the web view's own dialogs stay.
  builder.register_service(std::make_unique<shell::PageScriptService>("dialog", std::vector<std::string>{}));
  builder.register_service(std::make_unique<shell::PageScriptService>("fs", std::vector<std::string>{}));
}

std::string recorded_context_thread_name() {
  std::lock_guard lock(g_name_mutex);
  return g_recorded_thread_name;
}

int run_application(const StartupSteps& steps) {
  // Comes before the context thread exists: changing the environment while another thread reads it
  // is a data race.
  if (steps.load_environment) steps.load_environment();

  shell::AppBuilder builder;
  register_services(builder);

  ContextJob job{&steps, context::AssetTable(steps.assets), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The pthread calls return their error number and do not set errno. A refused stack size skips
  // the creation and shares its failure line.
  int error = pthread_attr_setstacksize(&attributes, steps.context_stack_bytes);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, &build_context_on_thread, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) fail_startup(std::string(THREAD_FAILURE_TEXT) + ": " + std::strerror(error));
  // The display opens while the context is built: neither needs the other.
  // A failed context still ends the process before any window exists.
  std::unique_ptr<shell::Platform> platform = steps.make_platform();
  platform->prepare(steps.window_class);
  // Only after the join may the result be read: until then the other thread may still be writing
  // it.
  pthread_join(thread, nullptr);
  if (!job.result) fail_startup(CONTEXT_FAILURE_TEXT);

  if (auto ran = builder.run(*job.result, *platform, steps.on_shell_started); !ran) {
    fail_startup(std::string(RUN_FAILURE_TEXT) + ": " + ran.error().message);
  }
  return 0;
}

}  // namespace veltrano::host
