/*
 * Runs the application's startup sequence with its outer steps replaced, so its exit codes and
 * error text can be checked without opening a window. steps_with fills a StartupSteps with a no-op
 * environment loader, the fixture assets, a context builder chosen by the test and a factory for
 * RecordingPlatform. Because run_application obtains the platform through that factory, the tests
 * watch it through static members, which outlive the instance and carry over between tests.
 * Failing startups are run under EXPECT_EXIT, in a child process, so what they write to those
 * statics does not reach the parent.
 */
#include "host/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "shell/app_builder.h"
#include "shell/core_services.h"

namespace veltrano::context {
// Declared by hand, so namespace and signature must match the definition or the test will not
// link.
const AssetTableData* fixture_asset_table();
}

namespace {

using veltrano::host::run_application;
using veltrano::host::StartupSteps;

// A platform that records the context it was given instead of opening windows.
class RecordingPlatform : public veltrano::shell::Platform {
 public:
  explicit RecordingPlatform(std::optional<std::string> failure = std::nullopt) : failure_(std::move(failure)) {}
  void prepare(const std::string& window_class) override {
    // Calling an empty std::function throws, so the hook is skipped when unset.
    if (on_prepare) on_prepare(window_class);
  }
  veltrano::shell::Status run(const veltrano::shell::ShellSetup& setup) override {
    // Recorded before the failure check, so a failing run leaves its values too; at(0) throws if
    // the configuration has no window.
    last_title = setup.context.config.windows.at(0).title;
    last_service_count = setup.services.size();
    if (failure_) return veltrano::shell::Error{"run", *failure_};
    return veltrano::shell::ok_status();
  }
  static inline std::string last_title;
  static inline std::size_t last_service_count = 0;
  static inline std::function<void(const std::string&)> on_prepare;

 private:
  std::optional<std::string> failure_;
};

StartupSteps steps_with(std::function<veltrano::context::AppContext(veltrano::context::AssetTable)> build,
                        std::optional<std::string> run_failure = std::nullopt) {
  StartupSteps steps;
  steps.load_environment = [] {};
  steps.assets = veltrano::context::fixture_asset_table();
  steps.build_context = std::move(build);
  // Captures run_failure by copy, since the parameter is gone by the time the factory is called.
  steps.make_platform = [run_failure] { return std::make_unique<RecordingPlatform>(run_failure); };
  return steps;
}

TEST(Startup, RunsTheShellWithTheBuiltContext) {
  StartupSteps steps = steps_with(&veltrano::context::build_app_context);
  EXPECT_EQ(run_application(steps), 0);
  EXPECT_EQ(RecordingPlatform::last_title, "Veltrano");
  // The eight registered services and the shell core's own.
  EXPECT_EQ(RecordingPlatform::last_service_count, 8u + veltrano::shell::make_core_services().size());
  EXPECT_EQ(veltrano::host::recorded_context_thread_name(), "veltrano-shell-build-app-context");
  EXPECT_EQ(std::string(veltrano::host::CONTEXT_THREAD_NAME).size(), 32u);
}

TEST(Startup, RegistersTheServicesInTheirFixedOrder) {
  veltrano::shell::AppBuilder builder;
  veltrano::host::register_services(builder);
  EXPECT_EQ(builder.service_keys(),
            (std::vector<std::string>{"process", "updater", "http", "store", "opener", "shell", "dialog", "fs"}));
}

TEST(StartupDeathTest, AFailingContextBuilderEndsWithStatus101AndOneLine) {
  StartupSteps steps = steps_with([](veltrano::context::AssetTable) -> veltrano::context::AppContext {
    throw std::runtime_error("label pattern did not compile");
  });
  // No leading ^, so other text may precede "failed:", while the final $ lets nothing follow the
  // last newline.
  EXPECT_EXIT(run_application(steps), testing::ExitedWithCode(101),
              "failed: label pattern did not compile\nveltrano shell: the generated application context failed "
              "during creation\n$");
}

// The context builder waits for the display to be opened: were it opened
// only after the join, the context would fail and the process end with 101.
TEST(StartupDeathTest, OpensTheDisplayWhileTheContextIsBuilt) {
  // std::function needs copyable callables and a promise can only be moved, hence the shared_ptr
  // here and the shared_future below.
  auto opened = std::make_shared<std::promise<std::string>>();
  std::shared_future<std::string> window_class = opened->get_future().share();
  StartupSteps steps = steps_with([window_class](veltrano::context::AssetTable assets) {
    // The limit turns a wrong order into a failure instead of a deadlock.
    if (window_class.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      throw std::runtime_error("the display was not opened meanwhile");
    return veltrano::context::build_app_context(assets);
  });
  steps.window_class = "veltrano";
  RecordingPlatform::on_prepare = [opened](const std::string& name) { opened->set_value(name); };
  // The name is compared inside the child, where the promise is fulfilled; && keeps get() from
  // blocking after a nonzero result.
  EXPECT_EXIT(std::exit(run_application(steps) == 0 && window_class.get() == "veltrano" ? 0 : 1),
              testing::ExitedWithCode(0), "");
  // The static hook would otherwise keep the used promise, and a second set_value on it throws.
  RecordingPlatform::on_prepare = nullptr;
}

TEST(StartupDeathTest, AThreadThatCannotBeCreatedEndsWithStatus101) {
  StartupSteps steps = steps_with(&veltrano::context::build_app_context);
  steps.context_stack_bytes = static_cast<std::size_t>(1) << 62;  // no system can give this stack
  EXPECT_EXIT(run_application(steps), testing::ExitedWithCode(101), "^unable to create thread with 8MiB stack: .+\n$");
}

TEST(StartupDeathTest, AShellThatCannotRunEndsWithStatus101) {
  StartupSteps steps = steps_with(&veltrano::context::build_app_context, "cannot open display");
  EXPECT_EXIT(run_application(steps), testing::ExitedWithCode(101),
              "^error while running veltrano shell application: cannot open display\n$");
}

}  // namespace
