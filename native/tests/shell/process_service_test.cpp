#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shell/services/process_service.h"
#include "shell/services/store/store_service.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

using nlohmann::json;

// A page that saves without waiting for the answer and then ends the
// process must still find its data on disk at the next start. ("restart"
// waits the same way before it replaces the process.)
TEST(ProcessService, ExitFinishesASaveThePageDidNotWaitFor) {
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "data" / shell::STORE_FOLDER / "big.dat";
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
    store.handle({"save", shell::InvokeArgs{save_args}, test::MAIN_PAGE}, shell::Responder([](const shell::Reply&) {}));
    json exit_args = json::object();
    process.handle({"exit", shell::InvokeArgs{exit_args}, test::MAIN_PAGE},
                   shell::Responder([](const shell::Reply&) {}));
    _exit(3);  // not reached when the command worked
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream input(file, std::ios::binary);
  ASSERT_TRUE(input) << "the save never reached the disk";
  json saved = json::parse(input, nullptr, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved.value("blob", std::string()).size(), big.size());
}

}  // namespace
}  // namespace veltrano
