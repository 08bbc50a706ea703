// The product's own start-up, plus a line protocol on stdin/stdout through
// which window tests run scripts in the page:
//   in:  {"id": 1, "script": "return document.title"}   (body of an async function)
//        {"id": 2, "quit": true}
//   out: {"id": 1, "ok": true, "value": "Veltrano"}  or  {"id": 1, "ok": false, "error": "..."}
// The first line out is {"ready": true} once the window exists.
// With VELTRANO_HARNESS_PAGE_SCRIPT naming a file, its text runs as one more
// document-start script in every page (benchmarks time the page from there).
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "host/product_steps.h"
#include "scripted_platform.h"
#include "shell/shell_runtime.h"

namespace {

using nlohmann::json;
std::mutex g_output_mutex;

void write_line(const json& message) {
  std::lock_guard lock(g_output_mutex);
  std::cout << message.dump() << std::endl;
}

void handle_request(veltrano::shell::ShellRuntime& runtime, const json& request) {
  json id = request.value("id", json());
  if (request.value("quit", false)) {
    write_line({{"id", id}, {"ok", true}, {"value", nullptr}});
    runtime.quit();
    return;
  }
  auto* window = runtime.window(request.value("window", "main"));
  if (!window) {
    write_line({{"id", id}, {"ok", false}, {"error", "no such window"}});
    return;
  }
  window->call_async_script(request.value("script", ""), [id](bool ok, const std::string& result) {
    if (!ok) {
      write_line({{"id", id}, {"ok", false}, {"error", result}});
      return;
    }
    write_line({{"id", id}, {"ok", true}, {"value", json::parse(result, nullptr, false)}});
  });
}

void start_driver(veltrano::shell::ShellRuntime& runtime) {
  std::thread([&runtime] {
    for (std::string line; std::getline(std::cin, line);) {
      json request = json::parse(line, nullptr, false);
      if (request.is_discarded()) continue;
      runtime.post_to_main([&runtime, request] { handle_request(runtime, request); });
    }
  }).detach();
  write_line({{"ready", true}});
}

std::string read_file(const char* path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

int main() {
  veltrano::host::StartupSteps steps = veltrano::host::product_startup_steps();
  steps.on_shell_started = &start_driver;
  if (const char* script_file = std::getenv("VELTRANO_HARNESS_PAGE_SCRIPT")) {
    std::string script = read_file(script_file);
    steps.make_platform = [script] {
      return std::make_unique<veltrano::bench::ScriptedPlatform>("harness-page-script",
                                                                 std::vector<std::string>{script});
    };
  }
  return veltrano::host::run_application(steps);
}
