#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shell/services/store/store_file.h"
#include "shell/services/store/store_service.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

using nlohmann::json;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  return text.str();
}

class Store : public ::testing::Test {
 protected:
  Store() : runtime(dir.path()) { service.attach(runtime); }

  test::Answer run(const std::string& command, json args = json::object()) {
    return test::call(runtime, service, command, std::move(args));
  }
  std::uint64_t load(const std::string& name = ".settings.dat") {
    auto answer = run("load", {{"path", name}});
    EXPECT_TRUE(answer.ok) << answer.text();
    return answer.value.get<std::uint64_t>();
  }
  std::filesystem::path file(const std::string& name = ".settings.dat") { return dir.path() / "data" / name; }

  test::TempDir dir;
  test::TestRuntime runtime;
  shell::StoreService service;
};

TEST_F(Store, RoundTripsEveryCommandAndSavesPrettyJsonByteForByte) {
  auto rid = load();
  EXPECT_EQ(load(), rid) << "a loaded store is the same store";
  EXPECT_EQ(run("get_store", {{"path", ".settings.dat"}}).value, json(rid));
  EXPECT_EQ(run("get_store", {{"path", "other.json"}}).value, json(nullptr));

  EXPECT_TRUE(run("set", {{"rid", rid}, {"key", "zeta"}, {"value", {{"nested", {1, 2}}, {"empty", json::object()}}}}).ok);
  EXPECT_TRUE(run("set", {{"rid", rid}, {"key", "alpha"}, {"value", "Grüße \"quoted\""}}).ok);
  EXPECT_TRUE(run("set", {{"rid", rid}, {"key", "gone"}, {"value", true}}).ok);
  EXPECT_EQ(run("get", {{"rid", rid}, {"key", "alpha"}}).value, json::array({"Grüße \"quoted\"", true}));
  EXPECT_EQ(run("get", {{"rid", rid}, {"key", "missing"}}).value, json::array({nullptr, false}));
  EXPECT_EQ(run("has", {{"rid", rid}, {"key", "gone"}}).value, json(true));
  EXPECT_EQ(run("delete", {{"rid", rid}, {"key", "gone"}}).value, json(true));
  EXPECT_EQ(run("delete", {{"rid", rid}, {"key", "gone"}}).value, json(false));
  EXPECT_EQ(run("keys", {{"rid", rid}}).value, json::array({"alpha", "zeta"}));
  EXPECT_EQ(run("length", {{"rid", rid}}).value, json(2));
  EXPECT_EQ(run("values", {{"rid", rid}}).value[0], json("Grüße \"quoted\""));
  EXPECT_EQ(run("entries", {{"rid", rid}}).value[1][0], json("zeta"));
  EXPECT_FALSE(std::filesystem::exists(file())) << "nothing is written before save";

  ASSERT_TRUE(run("save", {{"rid", rid}}).ok);
  EXPECT_EQ(read_text(file()),
            "{\n"
            "  \"alpha\": \"Grüße \\\"quoted\\\"\",\n"
            "  \"zeta\": {\n"
            "    \"empty\": {},\n"
            "    \"nested\": [\n"
            "      1,\n"
            "      2\n"
            "    ]\n"
            "  }\n"
            "}");

  // Another service over the same directory, as after a restart.
  shell::StoreService restarted;
  restarted.attach(runtime);
  auto again = test::call(runtime, restarted, "load", {{"path", ".settings.dat"}}).value;
  auto reloaded = test::call(runtime, restarted, "get", {{"rid", again}, {"key", "zeta"}});
  EXPECT_EQ(reloaded.value, json::array({{{"nested", {1, 2}}, {"empty", json::object()}}, true})) << reloaded.text();

  // reload picks up a change on disk; clear and save leave "{}".
  std::ofstream(file()) << R"({"changed": 1})";
  ASSERT_TRUE(run("reload", {{"rid", rid}}).ok);
  EXPECT_EQ(run("keys", {{"rid", rid}}).value, json::array({"changed"}));
  ASSERT_TRUE(run("clear", {{"rid", rid}}).ok);
  ASSERT_TRUE(run("save", {{"rid", rid}}).ok);
  EXPECT_EQ(read_text(file()), "{}");
}

TEST_F(Store, UnreadableOrForeignFilesLoadEmptyAndTheNextSaveReplacesThem) {
  const std::pair<const char*, std::string> files[] = {
      {"corrupt.dat", "{\"half\": "}, {"array.dat", "[1, 2]"}, {"text.dat", "hello"}, {"empty.dat", ""}};
  std::filesystem::create_directories(file("").parent_path());
  for (const auto& [name, text] : files) {
    std::ofstream(file(name)) << text;
    auto rid = load(name);
    EXPECT_EQ(run("length", {{"rid", rid}}).value, json(0)) << name;
    ASSERT_TRUE(run("set", {{"rid", rid}, {"key", "k"}, {"value", 1}}).ok);
    ASSERT_TRUE(run("save", {{"rid", rid}}).ok);
    EXPECT_EQ(read_text(file(name)), "{\n  \"k\": 1\n}") << name;
  }
  EXPECT_EQ(run("length", {{"rid", load("never-written.dat")}}).value, json(0));
}

TEST_F(Store, RefusesBadArgumentsAndPathsOutsideTheDataDirectory) {
  for (const char* name : {"../escape.json", "/etc/passwd", "a/../../b", ""}) {
    auto answer = run("load", {{"path", name}});
    EXPECT_FALSE(answer.ok) << name;
  }
  EXPECT_EQ(run("get", {{"rid", 99}, {"key", "k"}}).text(), "store with resource id 99 not found");
  EXPECT_EQ(run("get", {{"key", "k"}}).text(), "invalid args `rid` for command `get`: command get missing required key rid");
  EXPECT_EQ(run("set", {{"rid", load()}, {"key", "k"}}).text(),
            "invalid args `value` for command `set`: command set missing required key value");
}

TEST_F(Store, RefusesNamesWithNulOrOtherControlBytesAndWritesNothing) {
  using namespace std::string_literals;
  for (const std::string& name : {".settings.dat\0.evil"s, "\0"s, "a\nb.dat"s, "tab\there.dat"s, "\x1b[31m.dat"s,
                                  "del\x7f.dat"s, "\r"s}) {
    auto answer = run("load", {{"path", name}});
    EXPECT_FALSE(answer.ok) << json(name).dump();
    EXPECT_EQ(answer.text(), "store path must name a file in the data directory: " + name) << json(name).dump();
    EXPECT_EQ(run("get_store", {{"path", name}}).value, json(nullptr)) << json(name).dump();
  }
  EXPECT_FALSE(std::filesystem::exists(file("").parent_path())) << "nothing reached the data directory";
}

TEST(StoreFile, AnInterruptedSaveLeavesTheOldFileIntact) {
  test::TempDir dir;
  auto path = dir.path() / "store.json";
  ASSERT_TRUE(shell::write_store_file(path, {{"old", true}}));
  const std::string before = read_text(path);

  // A real interruption: the child dies between writing and renaming.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    json big = json::object();
    for (int i = 0; i < 10000; ++i) big["key" + std::to_string(i)] = std::string(100, 'x');
    shell::write_store_file(path, big, shell::SaveSteps{[] { _exit(9); }});
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 9);
  EXPECT_EQ(read_text(path), before);
  EXPECT_EQ(shell::read_store_file(path), json({{"old", true}}));
}

}  // namespace
}  // namespace veltrano
