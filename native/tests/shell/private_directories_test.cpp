// The application's folders and what is created in them are private to the
// user, whatever the umask the process was started with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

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

}  // namespace
}  // namespace veltrano
