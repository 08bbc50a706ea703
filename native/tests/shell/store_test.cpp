/*
 * Tests the JSON stores the page keeps its data in, at three depths: commands sent to a
 * StoreService through a test runtime, the collection that queues each store's work on a pool, and
 * the function that writes one file. Most checks go round through the disk: change a store, save
 * it, then read the file or load it again. Child processes are ended in the middle of saving to
 * show that the file stays whole, and the load that follows has to clear the temporaries left
 * behind.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <regex>
#include <sstream>

#include "shell/services/event_service.h"
#include "shell/services/store/store_file.h"
#include "shell/services/store/store_service.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

using nlohmann::json;

// Gives "" for a file that cannot be opened as well as for an empty one.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  return text.str();
}

// The object a store file holds, or null when it holds none or cannot be read.
json stored(const std::filesystem::path& path) {
  // The result has two layers: the outer one fails when reading fails, the inner one is empty when
  // there is no object. Both end up as a null json here.
  auto read = shell::read_store_file(path);
  return read && *read ? **read : json();
}

// Names in the directory that a save writes before renaming.
std::vector<std::string> temporaries(const std::filesystem::path& directory) {
  // The directory has to exist, or the iterator throws.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// Gives each test a temporary directory of its own and a service attached to a runtime over it, so
// no store or file is shared between tests.
class Store : public ::testing::Test {
 protected:
  Store() : runtime(dir.path()) { service.attach(runtime); }

  test::Answer run(const std::string& command, json args = json::object()) {
    return test::call(runtime, service, command, std::move(args));
  }
  // Returns the resource id that the other commands take as rid.
  std::uint64_t load(const std::string& name = ".settings.dat") {
    auto answer = run("load", {{"path", name}});
    EXPECT_TRUE(answer.ok) << answer.text();
    return answer.value.get<std::uint64_t>();
  }
  // With an empty name the path ends in a separator, so file("").parent_path() is the store folder
  // itself; tests use that to create or list it.
  std::filesystem::path file(const std::string& name = ".settings.dat") {
    return dir.path() / "data" / shell::STORE_FOLDER / name;
  }

  // The order of these members counts. The runtime is built from dir's path, and destruction runs
  // backwards: the service goes before the runtime it is attached to, and the directory goes last.
  test::TempDir dir;
  test::TestRuntime runtime;
  shell::StoreService service;
};

TEST_F(Store, RoundTripsEveryCommandAndSavesPrettyJsonByteForByte) {
  auto rid = load();
  EXPECT_EQ(load(), rid) << "a loaded store is the same store";
  EXPECT_EQ(run("get_store", {{"path", ".settings.dat"}}).value, json(rid));
  // get_store only looks up stores that are already loaded; for another name it answers null and
  // opens nothing.
  EXPECT_EQ(run("get_store", {{"path", "other.json"}}).value, json(nullptr));

  EXPECT_TRUE(
      run("set", {{"rid", rid}, {"key", "zeta"}, {"value", {{"nested", {1, 2}}, {"empty", json::object()}}}}).ok);
  EXPECT_TRUE(run("set", {{"rid", rid}, {"key", "alpha"}, {"value", "Grüße \"quoted\""}}).ok);
  EXPECT_TRUE(run("set", {{"rid", rid}, {"key", "gone"}, {"value", true}}).ok);
  // get answers a pair, the value and whether the key exists, so a stored null can be told from a
  // missing key.
  EXPECT_EQ(run("get", {{"rid", rid}, {"key", "alpha"}}).value, json::array({"Grüße \"quoted\"", true}));
  EXPECT_EQ(run("get", {{"rid", rid}, {"key", "missing"}}).value, json::array({nullptr, false}));
  EXPECT_EQ(run("has", {{"rid", rid}, {"key", "gone"}}).value, json(true));
  EXPECT_EQ(run("delete", {{"rid", rid}, {"key", "gone"}}).value, json(true));
  EXPECT_EQ(run("delete", {{"rid", rid}, {"key", "gone"}}).value, json(false));
  // json keeps its objects sorted by key, so alpha comes first although zeta was set before it.
  // The indexes 0 and 1 below rest on that.
  EXPECT_EQ(run("keys", {{"rid", rid}}).value, json::array({"alpha", "zeta"}));
  EXPECT_EQ(run("length", {{"rid", rid}}).value, json(2));
  EXPECT_EQ(run("values", {{"rid", rid}}).value[0], json("Grüße \"quoted\""));
  EXPECT_EQ(run("entries", {{"rid", rid}}).value[1][0], json("zeta"));
  EXPECT_FALSE(std::filesystem::exists(file())) << "nothing is written before save";

  ASSERT_TRUE(run("save", {{"rid", rid}}).ok);
  // Compared as text, not as parsed JSON: sorted keys, an indent of two spaces, umlauts left
  // unescaped and no line feed at the end.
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
  // This service has loaded nothing yet, so its answers must come from the saved file.
  restarted.attach(runtime);
  auto again = test::call(runtime, restarted, "load", {{"path", ".settings.dat"}}).value;
  auto reloaded = test::call(runtime, restarted, "get", {{"rid", again}, {"key", "zeta"}});
  EXPECT_EQ(reloaded.value, json::array({{{"nested", {1, 2}}, {"empty", json::object()}}, true})) << reloaded.text();

  // reload picks up a change on disk; clear and save leave "{}".
  std::ofstream(file()) << R"({"changed": 1})";
  ASSERT_TRUE(run("reload", {{"rid", rid}}).ok);
  // reload replaces what was in memory and does not merge: alpha and zeta are gone.
  EXPECT_EQ(run("keys", {{"rid", rid}}).value, json::array({"changed"}));
  ASSERT_TRUE(run("clear", {{"rid", rid}}).ok);
  ASSERT_TRUE(run("save", {{"rid", rid}}).ok);
  EXPECT_EQ(read_text(file()), "{}");
}

// Two spellings of one file are one store: two would each save over the
// other's changes, and one's load would sweep the other's save in flight.
using Spellings = std::pair<std::string, std::string>;

// Adds a pair of spellings to the fixture; each pair runs as its own test over a fresh directory.
class StoreSpelling : public Store, public ::testing::WithParamInterface<Spellings> {};

TEST_P(StoreSpelling, NamesTheSameStore) {
  auto [name, other] = GetParam();
  auto rid = load(name);
  // Asked before the second load, so the store must be found under the other spelling without
  // being opened by it.
  EXPECT_EQ(run("get_store", {{"path", other}}).value, json(rid)) << other;
  EXPECT_EQ(load(other), rid) << other;
}

INSTANTIATE_TEST_SUITE_P(Paths, StoreSpelling,
                         ::testing::Values(Spellings{".settings.dat", "./.settings.dat"},
                                           Spellings{"sub/a.dat", "sub//a.dat"},
                                           Spellings{"sub/a.dat", "./sub/./a.dat"}));

// What such a file held is kept aside under a clear name, once, and never
// replaced by the next save.
TEST_F(Store, UnreadableOrForeignFilesAreKeptAsideAndTheStoreStartsEmpty) {
  // Broken in different ways: JSON cut short, a valid list, no JSON at all, nothing, and 200 lists
  // nested in one another, which parse but are still no object.
  const std::pair<const char*, std::string> files[] = {{"corrupt.dat", "{\"half\": "},
                                                       {"array.dat", "[1, 2]"},
                                                       {"text.dat", "hello"},
                                                       {"empty.dat", ""},
                                                       {"deep.dat", std::string(200, '[') + std::string(200, ']')}};
  // The files are planted before any store exists, so their folder has to be made by hand.
  std::filesystem::create_directories(file("").parent_path());
  // Finds the copies by the start of their names, as the time at the end is not known beforehand.
  auto kept_aside = [this](const std::string& name) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(file("").parent_path())) {
      if (entry.path().filename().string().rfind(name + ".corrupt-", 0) == 0) found.push_back(entry.path());
    }
    return found;
  };
  for (const auto& [name, text] : files) {
    std::ofstream(file(name)) << text;
    auto rid = load(name);
    EXPECT_EQ(run("length", {{"rid", rid}}).value, json(0)) << name;
    ASSERT_TRUE(run("set", {{"rid", rid}, {"key", "k"}, {"value", 1}}).ok);
    ASSERT_TRUE(run("save", {{"rid", rid}}).ok);
    EXPECT_EQ(read_text(file(name)), "{\n  \"k\": 1\n}") << name;
    auto aside = kept_aside(name);
    ASSERT_EQ(aside.size(), 1u) << name;
    EXPECT_EQ(read_text(aside[0]), text) << name;
    // The dots of the name are escaped first, corrupt.dat becoming corrupt\.dat, so that they
    // match only dots. After .corrupt- come eight digits, a T, six digits and a Z.
    EXPECT_TRUE(
        std::regex_match(aside[0].filename().string(),
                         std::regex(std::regex_replace(name, std::regex("\\."), "\\.") + R"(\.corrupt-\d{8}T\d{6}Z)")))
        << aside[0];
  }
  // A reload that finds the file spoiled again keeps it aside too, and says so.
  auto rid = load("corrupt.dat");
  std::ofstream(file("corrupt.dat")) << "spoiled again";
  // A load starts empty without an error, but a reload has a page waiting for fresh data and
  // answers with the reason.
  EXPECT_EQ(run("reload", {{"rid", rid}}).text(),
            "store file cannot be read (invalid JSON): " + file("corrupt.dat").string());
  // The time in the name has whole seconds at best, and both copies may be made within one, so the
  // second needs a name of its own to leave the first in place.
  EXPECT_EQ(kept_aside("corrupt.dat").size(), 2u);
  EXPECT_EQ(run("length", {{"rid", load("never-written.dat")}}).value, json(0));
  EXPECT_TRUE(kept_aside("never-written.dat").empty()) << "a missing file is no loss";
}

// A store file of any other shape is refused without waiting on it (a FIFO
// with no writer would hold the store, and the program's end, for ever),
// kept aside, started afresh, and the page hears of each one once, however
// late it listens.
TEST_F(Store, FilesOfAnyShapeAreRefusedAtOnceKeptAsideAndReportedToThePageOnce) {
  namespace fs = std::filesystem;
  fs::create_directories(file("").parent_path());
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  // Reading /dev/zero would never end, and opening a FIFO for reading blocks until a writer comes,
  // so the kind of file must be settled before its content is read. link-to-fifo.dat needs the
  // check to follow the link. folder.dat is not empty, so a rename over it would fail unless it is
  // moved away first.
  const Case cases[] = {
      {"fifo.dat", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is not a regular file"},
      {"folder.dat", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "it is not a regular file"},
      {"device.dat", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "it is not a regular file"},
      {"link-to-fifo.dat",
       [](const fs::path& p) {
         ASSERT_EQ(::mkfifo((p.string() + "-target").c_str(), 0600), 0);
         fs::create_symlink(p.string() + "-target", p);
       },
       "it is not a regular file"},
      {"list.dat", [](const fs::path& p) { std::ofstream(p) << "[1, 2]"; }, "it is not a JSON object"},
  };
  for (const Case& c : cases) {
    c.make(file(c.name));
    auto rid = load(c.name);
    EXPECT_EQ(run("length", {{"rid", rid}}).value, json(0)) << c.name;
    ASSERT_TRUE(run("set", {{"rid", rid}, {"key", "k"}, {"value", 1}}).ok) << c.name;
    ASSERT_TRUE(run("save", {{"rid", rid}}).ok) << c.name;
    EXPECT_EQ(read_text(file(c.name)), "{\n  \"k\": 1\n}") << c.name;
  }

  // The page listens only now, as a page that loads late would.
  shell::EventService events;
  events.attach(runtime);
  std::vector<json> heard;
  // Each call registers one more listener for the same window, and all of them append to heard.
  auto listen = [&] {
    return events.listen(shell::LOCAL_FILE_EVENT, "main", shell::Channel([&](const json& m) { heard.push_back(m); }));
  };
  listen();
  // The problems were kept until someone listened and arrive in the order of the loads, so
  // heard[i] belongs to cases[i].
  ASSERT_EQ(heard.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const json& payload = heard[i]["payload"];
    EXPECT_EQ(payload["path"], file(cases[i].name).string());
    EXPECT_EQ(payload["reason"], cases[i].reason) << cases[i].name;
    ASSERT_TRUE(payload["keptAs"].is_string()) << cases[i].name;
    // symlink_status looks at the kept entry itself, so a link counts as kept whatever has become
    // of its target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(payload["keptAs"].get<std::string>()))) << cases[i].name;
  }
  // Told once: a page that listens again (a reload) hears nothing more, and
  // a later problem reaches the newest listener only.
  listen();
  EXPECT_EQ(heard.size(), std::size(cases));
  std::ofstream(file("late.dat")) << "late and spoiled";
  load("late.dat");
  // Two listeners share heard by now: a report sent to both would make 7 entries instead of 6.
  ASSERT_EQ(heard.size(), std::size(cases) + 1);
  EXPECT_EQ(heard.back()["payload"]["path"], file("late.dat").string());
}

// Store files live in a folder of their own: no name reaches the engine's
// storage beside it, and a file an earlier version kept in the data
// directory itself moves in at its first load.
TEST_F(Store, KeepsItsFilesApartFromTheEnginesAndTakesOverFormerOnes) {
  const auto data = dir.path() / "data";
  const auto engine_file = data / "webview" / "localstorage" / "app_localhost_0.localstorage";
  std::filesystem::create_directories(engine_file.parent_path());
  std::ofstream(engine_file) << "engine";
  std::ofstream(data / ".settings.dat") << R"({"kept": true})";
  std::ofstream(data / "other.dat") << R"({"former": true})";
  std::filesystem::create_directories(file("").parent_path());
  std::ofstream(file("other.dat")) << R"({"current": true})";

  struct Row {
    std::string name;
    json keys;  // after the load
  };
  // The third name is the engine file's own path relative to the data directory. It has to resolve
  // inside the store folder, start empty there, and leave the engine's text alone when saved.
  const Row rows[] = {
      {".settings.dat", json::array({"kept"})},  // moved in from the data directory
      {"other.dat", json::array({"current"})},   // the folder's own file wins
      {"webview/localstorage/app_localhost_0.localstorage", json::array()},
      {"./webview", json::array()},
  };
  for (const Row& row : rows) {
    auto rid = load(row.name);
    EXPECT_EQ(run("keys", {{"rid", rid}}).value, row.keys) << row.name;
    ASSERT_TRUE(run("set", {{"rid", rid}, {"key", "written"}, {"value", row.name}}).ok) << row.name;
    EXPECT_TRUE(run("save", {{"rid", rid}}).ok) << row.name;
  }
  EXPECT_FALSE(std::filesystem::exists(data / ".settings.dat")) << "moved, not copied";
  EXPECT_EQ(read_text(data / "other.dat"), R"({"former": true})") << "never over the folder's file";
  EXPECT_EQ(read_text(engine_file), "engine");
  EXPECT_EQ(stored(file(".settings.dat")), json({{"kept", true}, {"written", ".settings.dat"}}));
}

TEST_F(Store, RefusesBadArgumentsAndPathsOutsideTheDataDirectory) {
  // a/../../b goes down before it climbs; it comes to ../b, which is outside.
  for (const char* name : {"../escape.json", "/etc/passwd", "a/../../b", ""}) {
    auto answer = run("load", {{"path", name}});
    EXPECT_FALSE(answer.ok) << name;
  }
  EXPECT_EQ(run("get", {{"rid", 99}, {"key", "k"}}).text(), "store with resource id 99 not found");
  EXPECT_EQ(run("get", {{"key", "k"}}).text(),
            "invalid args `rid` for command `get`: command get missing required key rid");
  // A missing value is an error and is not stored as null. The rid comes from a real load, so
  // value is the only thing wrong.
  EXPECT_EQ(run("set", {{"rid", load()}, {"key", "k"}}).text(),
            "invalid args `value` for command `set`: command set missing required key value");
}

TEST_F(Store, RefusesNamesWithNulOrOtherControlBytesAndWritesNothing) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after a NUL; without it the first name would be the perfectly
  // good .settings.dat.
  for (const std::string& name :
       {".settings.dat\0.evil"s, "\0"s, "a\nb.dat"s, "tab\there.dat"s, "\x1b[31m.dat"s, "del\x7f.dat"s, "\r"s}) {
    auto answer = run("load", {{"path", name}});
    EXPECT_FALSE(answer.ok) << json(name).dump();
    EXPECT_EQ(answer.text(), "store path must name a file in the data directory: " + name) << json(name).dump();
    EXPECT_EQ(run("get_store", {{"path", name}}).value, json(nullptr)) << json(name).dump();
  }
  // Even the store folder is absent, so a name has to be refused before any directory is made for
  // it.
  EXPECT_FALSE(std::filesystem::exists(file("").parent_path())) << "nothing reached the data directory";
}

TEST(StoreFile, AnInterruptedSaveLeavesTheOldFileIntactAndTheNextLoadSweepsItsTemporary) {
  test::TempDir dir;
  auto path = dir.path() / "data" / shell::STORE_FOLDER / ".settings.dat";
  ASSERT_TRUE(shell::write_store_file(path, {{"old", true}}));
  const std::string before = read_text(path);

  // A real interruption: the child dies between writing and renaming.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    json big = json::object();
    for (int i = 0; i < 10000; ++i) big["key" + std::to_string(i)] = std::string(100, 'x');
    (void)shell::write_store_file(path, big, shell::SaveSteps{[] { _exit(9); }});
    // _exit leaves at once, without running the exit handlers the child inherited from the test
    // program.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 9 comes only from the save step, so the child really died inside the write; 0 would mean that
  // the save ran to its end.
  ASSERT_EQ(WEXITSTATUS(status), 9);
  EXPECT_EQ(read_text(path), before);
  EXPECT_EQ(stored(path), json({{"old", true}}));
  // The leftover shows that the new content had gone to a temporary and not into the store file.
  ASSERT_EQ(temporaries(path.parent_path()).size(), 1u);

  test::TestRuntime runtime(dir.path());
  shell::StoreService service;
  service.attach(runtime);
  auto rid = test::call(runtime, service, "load", {{"path", ".settings.dat"}}).value;
  EXPECT_EQ(test::call(runtime, service, "get", {{"rid", rid}, {"key", "old"}}).value, json::array({true, true}));
  EXPECT_EQ(temporaries(path.parent_path()), std::vector<std::string>{});
}

// Answers of a StoreCollection, in the order they arrived.
class Answers {
 public:
  // The callback keeps a pointer to this object, which must therefore outlive the answer. Answers
  // come from the pool's threads, hence the lock, and an error is kept as its message text in
  // place of a value.
  shell::StoreCollection::Done note(std::string label) {
    return [this, label](const shell::Result<json>& answer) {
      std::lock_guard lock(mutex_);
      arrived_.emplace_back(label, answer ? *answer : json(answer.error().message));
      changed_.notify_all();
    };
  }
  // The answer's value; waits for it (the bound only keeps a broken store
  // from hanging the run).
  json await(const std::string& label) {
    std::unique_lock lock(mutex_);
    const json* found = nullptr;
    // The search runs under the lock and sets found, so an answer that came before the wait began
    // is seen at once.
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return (found = find(label)) != nullptr; });
    EXPECT_NE(found, nullptr) << "no answer to " << label;
    // Copied while the lock is still held: a later answer may grow the vector and move the element
    // found points to.
    return found ? *found : json();
  }
  std::vector<std::string> order() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> labels;
    for (const auto& [label, value] : arrived_) labels.push_back(label);
    return labels;
  }

 private:
  // Callers hold mutex_. A label noted twice gives its first answer.
  const json* find(const std::string& label) const {
    for (const auto& [name, value] : arrived_) {
      if (name == label) return &value;
    }
    return nullptr;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, json>> arrived_;
};

TEST(StoreQueue, ASlowDiskHoldsOnlyItsOwnStoreWhoseAnswersKeepTheirOrder) {
  test::TempDir dir;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first_save{true};
  shell::TaskPool pool;
  shell::StoreCollection stores(dir.path(), pool, shell::SaveSteps{[&] {
                                  // exchange returns true only to the first caller, so one save
                                  // waits for release and later ones pass. The time limit lets a
                                  // failing run end.
                                  if (first_save.exchange(false)) released.wait_for(std::chrono::seconds(20));
                                }});
  Answers answers;
  stores.load("slow.dat", answers.note("load slow"));
  auto slow = answers.await("load slow").get<std::uint64_t>();
  stores.with_store(
      slow, [](json& data) -> shell::Result<json> { return data["k"] = 1, json(nullptr); }, answers.note("set"));
  stores.save(slow, answers.note("save"));
  stores.with_store(
      slow, [](json& data) -> shell::Result<json> { return data["k"]; }, answers.note("get"));
  // The refusal is known at once but still goes through the store's queue, so the page gets it
  // after the answers to its earlier calls.
  stores.refuse(slow, shell::Error{"args", "refused"}, answers.note("refuse"));
  stores.load("other.dat", answers.note("load other"));

  answers.await("load other");
  // set was queued ahead of the blocked save and has been answered; save, get and refuse are stuck
  // behind it, while the other store has loaded.
  EXPECT_EQ(answers.order(), (std::vector<std::string>{"load slow", "set", "load other"}));
  release.set_value();
  // refuse was queued last, so once it has arrived the slow store's other answers are in as well.
  EXPECT_EQ(answers.await("refuse"), json("refused"));
  EXPECT_EQ(answers.await("get"), json(1));
  EXPECT_EQ(answers.order(), (std::vector<std::string>{"load slow", "set", "load other", "save", "get", "refuse"}));
  EXPECT_EQ(stored(dir.path() / "slow.dat"), json({{"k", 1}}));
}

// The store as the page drives it, killed at a different moment each round
// while saves are queued: the file is always one whole state, and the next
// load leaves no temporary behind.
TEST(StoreQueue, KillsWhileSavesAreQueuedLeaveAWholeFileAndNoTemporaryAfterTheNextLoad) {
  constexpr int ROUNDS = 20;
  constexpr int SAVES = 400;
  constexpr int KILL_STEP_US = 150;
  test::TempDir dir;
  const auto path = dir.path() / ".settings.dat";
  // The letter follows from n, 0 giving a and 27 giving b, so the whole text can be rebuilt from
  // the n found in a file and compared with it.
  auto state = [](int n) { return json{{"n", n}, {"payload", std::string(20000, static_cast<char>('a' + n % 26))}}; };
  ASSERT_TRUE(shell::write_store_file(path, state(0)));

  for (int round = 0; round < ROUNDS; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      shell::TaskPool pool;
      shell::StoreCollection stores(dir.path(), pool);
      Answers answers;
      stores.load(".settings.dat", answers.note("load"));
      auto rid = answers.await("load").get<std::uint64_t>();
      for (int n = 1; n <= SAVES; ++n) {
        stores.with_store(
            rid, [&state, n](json& data) -> shell::Result<json> { return data = state(n), json(nullptr); },
            [](const auto&) {});
        // Only the first save's answer is noted; the other 399 are left in the queue to be caught
        // by the kill.
        stores.save(rid, n == 1 ? answers.note("first save") : shell::StoreCollection::Done([](const auto&) {}));
      }
      answers.await("first save");
      // The byte tells the parent that one save is done and more are queued. pause then keeps the
      // process alive so that the workers go on saving until the signal.
      if (write(ready[1], "x", 1) == 1) pause();
      _exit(0);
    }
    // With the parent's own copy of the write end closed, read returns 0 if the child dies early,
    // where it would otherwise wait for ever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // Moves the kill by 150 microseconds a round, from 0 up to 2850, to hit different moments of a
    // save.
    usleep(round * KILL_STEP_US);
    // SIGKILL cannot be caught, so no destructor in the child gets to finish a save or remove a
    // temporary.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    const std::string text = read_text(path);
    auto data = json::parse(text, nullptr, false);
    ASSERT_TRUE(data.is_object()) << "round " << round << ": torn file";
    // Parsing alone would accept a valid file with mixed content; the n it holds has to account
    // for every byte.
    EXPECT_EQ(text, shell::store_file_text(state(data["n"].get<int>()))) << "round " << round;

    shell::TaskPool pool;
    shell::StoreCollection stores(dir.path(), pool);
    Answers answers;
    stores.load(".settings.dat", answers.note("load"));
    // The load runs on the pool, so the folder may be listed only after its answer.
    answers.await("load");
    EXPECT_EQ(temporaries(dir.path()), std::vector<std::string>{}) << "round " << round;
  }
}

}  // namespace
}  // namespace veltrano
