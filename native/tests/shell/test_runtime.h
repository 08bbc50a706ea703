#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "context/app_context.h"
#include "shell/command_bridge.h"
#include "shell/service.h"
#include "shell/shell_runtime.h"

namespace veltrano::test {

// A shell runtime without windows for driving services directly: its "main
// thread" is whoever calls drain().
class TestRuntime final : public shell::ShellRuntime {
 public:
  explicit TestRuntime(const std::filesystem::path& root);

  const context::AppContext& context() const override { return context_; }
  const shell::AppDirectories& directories() const override { return directories_; }
  shell::TaskPool& tasks() override { return tasks_; }
  void post_to_main(std::function<void()> work) override;
  shell::WindowHandle* window(std::string_view) override { return nullptr; }
  void quit() override {}

  void drain();

 private:
  context::AppContext context_;
  shell::AppDirectories directories_;
  shell::TaskPool tasks_;
  std::mutex mutex_;
  std::deque<std::function<void()>> main_queue_;
};

struct Answer {
  bool ok = false;
  nlohmann::json value;
  std::string code;  // the page's error code when !ok
  std::string text() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

inline const shell::CallOrigin MAIN_PAGE{"main", "app://localhost/dashboard/", true};

// Calls one service command and waits (draining the runtime's main queue)
// for its answer; fails the test after `timeout`.
Answer call(TestRuntime& runtime, shell::Service& service, const std::string& command, nlohmann::json args = {},
            std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The same through a bridge, for the access check.
Answer dispatch(TestRuntime& runtime, const shell::CommandBridge& bridge, const std::string& command,
                nlohmann::json args = {}, const shell::CallOrigin& origin = MAIN_PAGE);

// A fresh directory under the system's temporary directory, removed with
// the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace veltrano::test
