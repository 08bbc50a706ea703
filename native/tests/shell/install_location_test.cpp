// Which folder an update may replace: the running program's folder, when it
// is a release bundle holding nothing but what the bundle shipped, and this
// user may change it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "shell/services/updater/install_location.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;

constexpr const char* IDENTIFIER = "ai.tirvo.veltrano";
const std::string MARKER = std::string(IDENTIFIER) + "\nveltrano\nicons/hicolor/32x32/apps/ai.tirvo.veltrano.png\n";

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A folder as the release bundle ships it, readable by everyone.
fs::path make_bundle(const fs::path& root) {
  fs::permissions(root, fs::perms(0755));
  fs::path folder = root / "veltrano";
  write(folder / "veltrano", "program");
  write(folder / "icons/hicolor/32x32/apps/ai.tirvo.veltrano.png", "icon");
  write(folder / shell::BUNDLE_MARKER_FILE, MARKER);
  return folder;
}

shell::InstallLocation locate(const fs::path& folder) {
  return shell::locate_installation(folder / "veltrano", IDENTIFIER);
}

TEST(InstallLocation, IsABundleOnlyWhenItsMarkerNamesThisApplicationAndListsEverythingInIt) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    bool bundle;
  };
  const Case cases[] = {
      {"as the release shipped it", [](const fs::path&) {}, true},
      {"with an empty folder added", [](const fs::path& f) { fs::create_directories(f / "empty"); }, true},
      {"without a marker: a build tree, a bare copy, the Debian package's folder",
       [](const fs::path& f) { fs::remove(f / shell::BUNDLE_MARKER_FILE); }, false},
      {"with another application's marker",
       [](const fs::path& f) { write(f / shell::BUNDLE_MARKER_FILE, "org.example.other\nveltrano\n"); }, false},
      {"with a marker that does not list the program",
       [](const fs::path& f) { write(f / shell::BUNDLE_MARKER_FILE, std::string(IDENTIFIER) + "\nother\n"); }, false},
      {"with a file the release did not bring beside the program",
       [](const fs::path& f) { write(f / "notes.txt", "mine"); }, false},
      {"with such a file deep inside", [](const fs::path& f) { write(f / "icons/hicolor/notes.txt", "mine"); }, false},
      {"with a link the release did not bring",
       [](const fs::path& f) { fs::create_directory_symlink("/usr", f / "usr"); }, false},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    fs::path folder = make_bundle(dir.path());
    c.change(folder);
    shell::InstallLocation location = locate(folder);
    EXPECT_EQ(location.target.directory, folder) << c.name;
    EXPECT_EQ(location.target.executable_name, "veltrano") << c.name;
    EXPECT_EQ(location.is_bundle, c.bundle) << c.name;
    EXPECT_TRUE(location.writable) << c.name;
    EXPECT_EQ(location.replaceable(), c.bundle) << c.name;
    EXPECT_EQ(location.replace_permitted().ok(), c.bundle) << c.name;
  }
}

// A release may keep its program in a folder of its own: the release folder
// is then the one above, whose marker declares that program.
TEST(InstallLocation, FindsTheReleaseFolderAboveAProgramItDeclaresInASubfolder) {
  struct Case {
    const char* name;
    std::string marker;
    std::string running;    // relative to the release folder
    std::string directory;  // relative to the release folder; empty for the folder
    std::string program;
    bool bundle;
  };
  const std::string ICON = "icons/hicolor/32x32/apps/ai.tirvo.veltrano.png";
  const Case cases[] = {
      {"declared in bin/", std::string(IDENTIFIER) + "\nbin/veltrano\n" + ICON + "\nveltrano\n", "bin/veltrano", "",
       "bin/veltrano", true},
      {"declared elsewhere than the running program",
       std::string(IDENTIFIER) + "\nveltrano\n" + ICON + "\nbin/veltrano\n", "bin/veltrano", "bin", "veltrano", false},
      {"declared outside the folder", std::string(IDENTIFIER) + "\n../veltrano\n", "veltrano", "", "veltrano", false},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    fs::path folder = make_bundle(dir.path());
    write(folder / "bin/veltrano", "program");
    write(folder / shell::BUNDLE_MARKER_FILE, c.marker);
    shell::InstallLocation location = shell::locate_installation(folder / c.running, IDENTIFIER);
    EXPECT_EQ(location.target.directory, c.directory.empty() ? folder : folder / c.directory) << c.name;
    EXPECT_EQ(location.target.executable_name, c.program) << c.name;
    EXPECT_EQ(location.is_bundle, c.bundle) << c.name;
  }
}

// The folder as a user sees it who may read it but not change it (the
// system-wide install): root may write anywhere, so as root the check runs
// in a child that has become "nobody".
struct Seen {
  bool bundle;
  bool writable;
};

Seen seen_by_a_user_who_cannot_write(const fs::path& folder) {
  if (geteuid() != 0) {
    fs::permissions(folder, fs::perms(0555));
    fs::permissions(folder.parent_path(), fs::perms(0555));
    shell::InstallLocation location = locate(folder);
    fs::permissions(folder.parent_path(), fs::perms(0755));
    fs::permissions(folder, fs::perms(0755));
    return {location.is_bundle, location.writable};
  }
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    shell::InstallLocation location = locate(folder);
    _exit((location.is_bundle ? 2 : 0) + (location.writable ? 1 : 0));
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 4) << "the child could not become nobody";
  return {(WEXITSTATUS(status) & 2) != 0, (WEXITSTATUS(status) & 1) != 0};
}

TEST(InstallLocation, IsNotReplaceableByAUserWhoCannotChangeTheFolder) {
  test::TempDir dir;
  fs::path folder = make_bundle(dir.path());
  Seen seen = seen_by_a_user_who_cannot_write(folder);
  EXPECT_TRUE(seen.bundle);
  EXPECT_FALSE(seen.writable);

  shell::InstallLocation location{shell::InstallTarget{folder, "veltrano"}, true, false};
  EXPECT_EQ(location.replace_permitted().error().message, folder.string() + " cannot be changed by this user");
}

}  // namespace
}  // namespace veltrano
