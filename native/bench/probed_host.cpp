// The desktop host exactly as it starts, plus the start-up benchmark's probe
// (next_probe.h) added as one more page script, and the same read-out as the
// bare WebKitGTK program: a poll every PROBE_POLL_MS that prints the page's
// note once.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "host/product_steps.h"
#include "next_probe.h"
#include "shell/services/page_script_service.h"
#include "shell/shell_runtime.h"

namespace {

using namespace veltrano;

class ProbedPlatform final : public shell::Platform {
 public:
  shell::Status run(const shell::ShellSetup& setup) override {
    std::vector<shell::Service*> services = setup.services;
    services.push_back(&probe_);
    return inner_->run(shell::ShellSetup{setup.context, setup.bridge, services, setup.on_started});
  }

 private:
  std::unique_ptr<shell::Platform> inner_ = shell::make_default_platform();
  shell::PageScriptService probe_{"bench-probe", {bench::NEXT_PROBE_SCRIPT}};
};

std::atomic<bool> g_printed{false};

void poll_probe(shell::ShellRuntime& runtime) {
  std::thread([&runtime] {
    while (!g_printed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(bench::PROBE_POLL_MS));
      runtime.post_to_main([&runtime] {
        shell::WindowHandle* window = runtime.window("main");
        if (!window || g_printed) return;
        window->call_async_script(bench::NEXT_PROBE_READ, [](bool ok, const std::string& result) {
          if (!ok || result == "null" || g_printed.exchange(true)) return;
          std::printf("%s%s\n", bench::NEXT_PROBE_LINE_PREFIX, result.c_str());
          std::fflush(stdout);
        });
      });
    }
  }).detach();
}

}  // namespace

int main() {
  host::StartupSteps steps = host::product_startup_steps();
  steps.make_platform = [] { return std::make_unique<ProbedPlatform>(); };
  steps.on_shell_started = &poll_probe;
  return host::run_application(steps);
}
