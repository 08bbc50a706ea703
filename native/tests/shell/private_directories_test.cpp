// The application's folders and what is created in them are private to the
// user, whatever the umask the process was started with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "shell/private_directories.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST(PrivateDirectories, TightenWhatWasLeftOpenAndKeepWhatComesNextPrivate) {
  test::TempDir dir;
  mode_t before = ::umask(022);
  shell::AppDirectories app{dir.path() / "share" / "app", dir.path() / "config" / "app", dir.path() / "cache" / "app"};
  // Left open by an earlier version: the data directory and the engine's
  // folder in it, with a file.
  fs::create_directories(app.data / "webview" / "localstorage");
  fs::permissions(app.data, fs::perms(0755));
  fs::permissions(app.data / "webview", fs::perms(0777));
  std::ofstream(app.data / "webview" / "localstorage" / "old.localstorage") << "token";

  ASSERT_TRUE(shell::make_directories_private(app, {app.data / "webview", app.cache / "webview"}));
  struct Row {
    fs::path path;
    fs::perms mode;
  };
  const Row rows[] = {
      {app.data, fs::perms(0700)},               // tightened
      {app.data / "webview", fs::perms(0700)},   // tightened
      {app.cache, fs::perms(0700)},              // created
      {app.cache / "webview", fs::perms(0700)},  // created
  };
  for (const Row& row : rows) EXPECT_EQ(mode_of(row.path), row.mode) << row.path;

  // Created afterwards, as the engine and the services do.
  std::ofstream(app.data / "webview" / "localstorage" / "new.localstorage") << "token";
  fs::create_directories(app.cache / "webview" / "later");
  EXPECT_EQ(mode_of(app.data / "webview" / "localstorage" / "new.localstorage"), fs::perms(0600));
  EXPECT_EQ(mode_of(app.cache / "webview" / "later"), fs::perms(0700));
  ::umask(before);
}

// Where the data cannot be private, nothing may be kept there: each case fails
// and says which folder and why.
TEST(PrivateDirectories, RefuseFoldersThatCannotBeMadePrivate) {
  struct Case {
    const char* name;
    std::function<void(const shell::AppDirectories&)> arrange;
    const char* reason;
    bool needs_root;
  };
  const Case cases[] = {
      {"a file where the data folder belongs",
       [](const shell::AppDirectories& app) {
         fs::create_directories(app.data.parent_path());
         std::ofstream(app.data) << "not a folder";
       },
       "", false},
      {"a file on the way to the cache folder",
       [](const shell::AppDirectories& app) { std::ofstream(app.cache.parent_path()) << "not a folder"; }, "", false},
      {"a data folder of another user",
       [](const shell::AppDirectories& app) {
         fs::create_directories(app.data);
         ASSERT_EQ(::chown(app.data.c_str(), 65534, 65534), 0);
       },
       "it belongs to another user", true},
  };
  for (const Case& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;  // only root can give a folder away
    test::TempDir dir;
    shell::AppDirectories app{dir.path() / "share" / "app", dir.path() / "config" / "app",
                              dir.path() / "cache" / "app"};
    c.arrange(app);
    auto made = shell::make_directories_private(app);
    ASSERT_FALSE(made) << c.name;
    EXPECT_NE(made.error().message.find("cannot make " + dir.path().string()), std::string::npos) << c.name;
    EXPECT_NE(made.error().message.find(c.reason), std::string::npos) << c.name << ": " << made.error().message;
  }
}

}  // namespace
}  // namespace veltrano
