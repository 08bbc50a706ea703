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
#include "scripted_platform.h"
#include "shell/shell_runtime.h"

namespace {

using namespace veltrano;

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
  steps.make_platform = [] {
    return std::make_unique<bench::ScriptedPlatform>("bench-probe", std::vector<std::string>{bench::NEXT_PROBE_SCRIPT});
  };
  steps.on_shell_started = &poll_probe;
  return host::run_application(steps);
}
