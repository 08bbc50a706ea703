#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <sstream>

#include "shell/services/process_service.h"
#include "shell/services/store/store_service.h"
#include "shell/task_pool.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

using nlohmann::json;

TEST(TaskPoolIdle, WaitsForQueuedAndRunningTasksAndGivesUpAtItsLimit) {
  shell::TaskPool pool(2);
  EXPECT_TRUE(pool.wait_until_idle(std::chrono::milliseconds(0)));

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> finished{0};
  for (int i = 0; i < 5; ++i) pool.submit([released, &finished] { released.wait(), ++finished; });
  EXPECT_FALSE(pool.wait_until_idle(std::chrono::milliseconds(20)));

  release.set_value();
  EXPECT_TRUE(pool.wait_until_idle(std::chrono::seconds(20)));
  EXPECT_EQ(finished, 5);
}

TEST(TaskPoolWorkers, StartOnlyAsWorkArrivesAndNeverPastTheirNumber) {
  shell::TaskPool pool(3);
  EXPECT_EQ(pool.started_workers(), 0u);

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> finished{0};
  std::vector<std::size_t> started;
  for (int i = 0; i < 5; ++i) {
    pool.submit([released, &finished] { released.wait(), ++finished; });
    started.push_back(pool.started_workers());
  }
  EXPECT_EQ(started, (std::vector<std::size_t>{1, 2, 3, 3, 3}));

  release.set_value();
  EXPECT_TRUE(pool.wait_until_idle(std::chrono::seconds(20)));
  EXPECT_EQ(finished, 5);
  pool.submit([&finished] { ++finished; });  // an idle worker takes it
  EXPECT_TRUE(pool.wait_until_idle(std::chrono::seconds(20)));
  EXPECT_EQ(pool.started_workers(), 3u);
  EXPECT_EQ(finished, 6);
}

// A page that saves without waiting for the answer and then ends the
// process must still find its data on disk at the next start. ("restart"
// waits the same way before it replaces the process.)
TEST(ProcessService, ExitFinishesASaveThePageDidNotWaitFor) {
  for (std::string command : {"exit"}) {
    test::TempDir dir;
    std::filesystem::path file = dir.path() / "data" / "big.dat";
    std::string big(32 << 20, 'x');  // long enough to still be writing when the exit comes
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      test::TestRuntime runtime(dir.path());
      shell::StoreService store;
      shell::ProcessService process;
      store.attach(runtime);
      process.attach(runtime);
      auto rid = test::call(runtime, store, "load", {{"path", "big.dat"}}).value;
      test::call(runtime, store, "set", {{"rid", rid}, {"key", "blob"}, {"value", big}});
      json save_args = {{"rid", rid}};
      store.handle({"save", shell::InvokeArgs{save_args}, test::MAIN_PAGE}, shell::Responder([](bool, const json&) {}));
      json exit_args = json::object();
      process.handle({command, shell::InvokeArgs{exit_args}, test::MAIN_PAGE}, shell::Responder([](bool, const json&) {}));
      _exit(3);  // not reached when the command worked
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
    std::ifstream input(file, std::ios::binary);
    ASSERT_TRUE(input) << command << ": the save never reached the disk";
    json saved = json::parse(input, nullptr, false);
    ASSERT_TRUE(saved.is_object()) << command;
    EXPECT_EQ(saved.value("blob", std::string()).size(), big.size()) << command;
  }
}

}  // namespace
}  // namespace veltrano
