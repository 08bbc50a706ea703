// What an update archive may hold, with archives written by libarchive: each
// forbidden entry refuses the whole archive and leaves the installation as it
// was.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/services/updater/bundle_installer.h"
#include "shell/services/updater/install_lock.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;

// One archive member as a test states it; write_archive turns the fields into a header and, for
// regular files, data. The helpers below fill it by position, so the order of the fields matters
// to them.
struct Entry {
  std::string path;
  mode_t type = AE_IFREG;
  int permissions = 0644;
  std::string content;  // a regular file's bytes
  std::string link;     // a symbolic link's target
  // The path of an earlier entry. When set, the member is written as a hard link without data,
  // although its type stays AE_IFREG.
  std::string hardlink;
  // Zero means that no device number is written.
  dev_t device = 0;
};

Entry file(std::string path, std::string content, int permissions = 0644) {
  return Entry{std::move(path), AE_IFREG, permissions, std::move(content)};
}
Entry directory(std::string path, int permissions = 0755) { return Entry{std::move(path), AE_IFDIR, permissions}; }
Entry symlink(std::string path, std::string target) {
  return Entry{std::move(path), AE_IFLNK, 0777, "", std::move(target)};
}
Entry hardlink(std::string path, std::string target) {
  Entry entry{std::move(path), AE_IFREG, 0644};
  entry.hardlink = std::move(target);
  return entry;
}
// The three empty strings skip content, link and hardlink to reach device, which a named pipe
// leaves at zero.
Entry special(std::string path, mode_t type, dev_t device = 0) {
  return Entry{std::move(path), type, 0600, "", "", "", device};
}

// Writes the entries in the order given, which matters for hard links, since they must name a file
// that came before. A failed ASSERT returns from this function alone, so the calling test still
// goes on and fails later as well.
void write_archive(const fs::path& path, const std::vector<Entry>& entries) {
  archive* out = archive_write_new();
  archive_write_add_filter_gzip(out);
  archive_write_set_format_pax_restricted(out);
  ASSERT_EQ(archive_write_open_filename(out, path.c_str()), ARCHIVE_OK);
  for (const Entry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, static_cast<mode_t>(e.permissions));
    if (!e.link.empty()) archive_entry_set_symlink(entry, e.link.c_str());
    if (!e.hardlink.empty()) archive_entry_set_hardlink(entry, e.hardlink.c_str());
    if (e.device) archive_entry_set_rdev(entry, e.device);
    // A hard link shares AE_IFREG with plain files, so the type alone can't tell whether bytes
    // follow the header.
    bool has_data = e.type == AE_IFREG && e.hardlink.empty();
    // The size goes into the tar header, so it must be set before the header is written, and it
    // must match the bytes that follow.
    archive_entry_set_size(entry, has_data ? static_cast<la_int64_t>(e.content.size()) : 0);
    ASSERT_EQ(archive_write_header(out, entry), ARCHIVE_OK) << archive_error_string(out);
    if (!e.content.empty()) archive_write_data(out, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(out);
  archive_write_free(out);
}

// A file that can't be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception. Symbolic links are followed.
std::string read_text(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  return text.str();
}

// Gives each test a fresh temporary folder with release 0.2.12 installed in "app". Tests pack an
// update beside it, install it through install_with or install_archive, and compare the message
// that comes back: an empty string means the update went in.
class BundleArchive : public ::testing::Test {
 protected:
  BundleArchive() : install(dir.path() / "app") {
    fs::create_directories(install);
    std::ofstream(install / "probe") << "#!/bin/sh\necho 0.2.12\n";
    fs::permissions(install / "probe", fs::perms(0755));
    std::ofstream(install / "version.txt") << "0.2.12\n";
  }

  // The release's own files, then `extra`; installed from the archive.
  std::string install_with(std::vector<Entry> extra, bool with_probe = true, const shell::ArchiveLimits& limits = {}) {
    std::vector<Entry> entries;
    // A case that brings its own "probe" entry turns this off, so that the name occurs once in the
    // archive.
    if (with_probe) entries.push_back(file("probe", "#!/bin/sh\necho 0.3.0\n", 0755));
    entries.push_back(file("version.txt", "0.3.0\n"));
    for (Entry& entry : extra) entries.push_back(std::move(entry));
    // The same name is used on each call, so a later archive replaces the earlier one, and
    // expect_untouched counts on finding exactly this name beside the application.
    fs::path archive = dir.path() / "update.tar.gz";
    write_archive(archive, entries);
    return install_archive(archive, limits);
  }

  // Under the folder's install lock, as every installation runs.
  std::string install_archive(const fs::path& archive, const shell::ArchiveLimits& limits = {},
                              const shell::FolderRule& rule = {}) {
    // The lock lives until this function returns, after the installation is over, so the next call
    // in the same test can take it again. A refused lock comes back as the message, just like a
    // refused archive.
    auto lock = shell::InstallLock::acquire(install);
    if (!lock) return lock.error().message;
    auto installed = shell::install_bundle(archive, shell::InstallTarget{install, "probe"}, *lock, limits, rule);
    return installed ? "" : installed.error().message;
  }

  // Checks that a refused update changed neither the release's files nor the folder around it. It
  // expects update.tar.gz to exist, so call it only after that archive has been written.
  void expect_untouched(const std::string& name) {
    EXPECT_EQ(read_text(install / "version.txt"), "0.2.12\n") << name;
    EXPECT_EQ(read_text(install / "probe"), "#!/bin/sh\necho 0.2.12\n") << name;
    // read_text follows links, so a probe replaced by a link to a file with the same content would
    // pass the comparison above.
    EXPECT_FALSE(fs::is_symlink(install / "probe")) << name;
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(dir.path())) beside.push_back(entry.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"app", "update.tar.gz"})) << name << ": staging left behind";
  }

  // Must stay declared before install: members are built in this order, and install takes its path
  // from dir.
  test::TempDir dir;
  fs::path install;
};

TEST_F(BundleArchive, RefusesEveryEntryThatIsNotAPlainFileDirectoryOrLinkInside) {
  // The four prefixes are completed with the path of the offending entry, so each case also proves
  // that the right entry was blamed and not one of the harmless ones packed with it.
  const std::string NOT_PLAIN = "the update archive holds an entry that is not a file, a directory or a link: ";
  const std::string SPECIAL_BITS = "the update archive holds special permission bits: ";
  const std::string OUTSIDE = "the update archive holds a link that leads outside the application: ";
  const std::string LOOSE_HARDLINK = "the update archive holds a hard link to no file before it: ";
  struct Case {
    const char* name;
    std::vector<Entry> extra;
    std::string error;
    bool with_probe = true;
  };
  // The climbing link shows why targets can't be judged by their text. "deep/a/l" points to the
  // archive's root. Read as text, "l/../.." from "deep/a" comes to "deep", which is inside;
  // followed through l, it starts at the root and climbs two levels out. The hard link "via/data"
  // is similar: it reaches a real file, but only through the link "via", so no earlier entry has
  // that path.
  const Case cases[] = {
      {"character device", {directory("dev"), special("dev/tty0", AE_IFCHR, makedev(4, 0))}, NOT_PLAIN + "dev/tty0"},
      {"block device", {special("disk", AE_IFBLK, makedev(8, 0))}, NOT_PLAIN + "disk"},
      {"named pipe", {special("pipe", AE_IFIFO)}, NOT_PLAIN + "pipe"},
      {"setuid file", {file("helper", "x", 04755)}, SPECIAL_BITS + "helper"},
      {"setgid file", {file("helper", "x", 02755)}, SPECIAL_BITS + "helper"},
      {"sticky directory", {directory("shared", 01777)}, SPECIAL_BITS + "shared"},
      {"setgid directory", {directory("group", 02775)}, SPECIAL_BITS + "group"},
      {"executable linked to a shell", {symlink("probe", "/bin/sh")}, OUTSIDE + "probe", false},
      {"absolute link", {symlink("lib", "/usr/lib")}, OUTSIDE + "lib"},
      {"link up and out", {directory("sub"), symlink("sub/up", "../../outside")}, OUTSIDE + "sub/up"},
      {"link through a link that climbs",
       {directory("deep"), directory("deep/a"), symlink("deep/a/l", "../.."), symlink("deep/a/m", "l/../..")},
       OUTSIDE + "deep/a/m"},
      {"hard link to a system file",
       {hardlink("passwd", "/etc/passwd")},
       "the update archive holds a path outside its root: passwd"},
      {"hard link through a link",
       {directory("sub"), file("sub/data", "d"), symlink("via", "sub"), hardlink("copy", "via/data")},
       LOOSE_HARDLINK + "copy"},
      {"hard link to a directory", {directory("sub"), hardlink("copy", "sub")}, LOOSE_HARDLINK + "copy"},
  };
  // The cases share one installation, which works because each refusal must leave it as it was;
  // expect_untouched confirms that before the next case starts.
  for (const Case& c : cases) {
    EXPECT_EQ(install_with(c.extra, c.with_probe), c.error) << c.name;
    expect_untouched(c.name);
  }
}

TEST_F(BundleArchive, RefusesALinkThatLeavesTheApplicationFolderOnceItIsLiftedOut) {
  // Inside the archive "app/../sibling" stays in the archive, but the
  // application folder is "app": installed, the link would point beside it.
  fs::path archive = dir.path() / "update.tar.gz";
  // Packed by hand because install_with puts its probe at the archive's root, while this case
  // needs the whole release inside "app".
  write_archive(archive, {directory("app"), file("app/probe", "#!/bin/sh\necho 0.3.0\n", 0755),
                          file("app/version.txt", "0.3.0\n"), symlink("app/neighbour", "../sibling")});
  EXPECT_EQ(install_archive(archive),
            "the update archive holds a link that leads outside the application: app/neighbour");
  expect_untouched("lifted");
}

// The application's end, asked for once the archive has been looked over
// (the free-space look comes last), stops the unpacking at its first entry.
TEST_F(BundleArchive, AnEndBeforeTheSwapRollsTheInstallationBack) {
  fs::path archive = dir.path() / "update.tar.gz";
  write_archive(archive, {file("probe", "#!/bin/sh\necho 0.3.0\n", 0755), file("version.txt", "0.3.0\n")});
  std::stop_source end;
  shell::ArchiveLimits limits;
  // Used here as a hook: it asks for the stop from inside the installation, then returns the real
  // free space so that the space check itself is not what fails.
  limits.free_bytes = [&end](const fs::path& where) {
    end.request_stop();
    return shell::free_bytes_at(where);
  };
  // The test takes the lock and calls install_bundle itself because install_archive has no way to
  // pass a stop token.
  auto lock = shell::InstallLock::acquire(install);
  ASSERT_TRUE(lock);
  auto installed =
      shell::install_bundle(archive, shell::InstallTarget{install, "probe"}, *lock, limits, {}, end.get_token());
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().code, "stopped");
  expect_untouched("stopped");
}

// Small limits stand for the real ones, and a stated free space for the
// disk's, so each bound is met with a few bytes.
TEST_F(BundleArchive, RefusesArchivesPastTheirLimitsBeforeFillingTheDisk) {
  // The reserve is fixed at 100 bytes, and the free space is the stated number whatever path is
  // asked about.
  auto limits = [](std::uint64_t bytes, std::uint64_t entries, std::uint64_t depth, std::uint64_t free_bytes) {
    shell::ArchiveLimits l;
    l.max_unpacked_bytes = bytes;
    l.max_entries = entries;
    l.max_depth = depth;
    l.free_bytes_reserve = 100;
    l.free_bytes = [free_bytes](const std::filesystem::path&) -> shell::Result<std::uint64_t> { return free_bytes; };
    return l;
  };
  // Each file holds one byte, so many(50) passes a limit of 60 only in sum, together with the 27
  // bytes of the release's own files. many(20) makes 22 entries with those two files, against a
  // limit of 10.
  auto many = [](int count) {
    std::vector<Entry> files;
    for (int i = 0; i < count; ++i) files.push_back(file("f" + std::to_string(i), "x"));
    return files;
  };
  // A file `levels` deep, in the folders above it.
  auto deep = [](int levels) {
    // deep(9) gives eight nested folders and a leaf on level 9, one past the limit of 8. deep(8)
    // puts the leaf on level 8, and its seven folders and leaf plus the two release files make
    // exactly the 10 entries allowed in the last check.
    std::vector<Entry> entries;
    std::string path;
    // The path grows in place, "d", then "d/d", so each folder is listed before the one inside it.
    for (int i = 1; i < levels; ++i) entries.push_back(directory(path += (path.empty() ? "d" : "/d")));
    entries.push_back(file(path + "/leaf", "x"));
    return entries;
  };
  // Counts the contents of the probe and version.txt that install_with adds, 21 and 6 bytes. The
  // case without room therefore needs 3000 + 27 + 100 = 3127 bytes, with 3000 free.
  const std::string release_bytes = std::to_string(std::string("#!/bin/sh\necho 0.3.0\n0.3.0\n").size());
  struct Case {
    const char* name;
    std::vector<Entry> extra;
    shell::ArchiveLimits limits;
    std::string error;
  };
  const Case cases[] = {
      {"one file that unpacks past the limit",
       {file("bomb", std::string(5000, '\0'))},
       limits(4096, 100, 8, 1 << 30),
       "the update archive unpacks to more than 4096 bytes"},
      {"many files that together pass it", many(50), limits(60, 100, 8, 1 << 30),
       "the update archive unpacks to more than 60 bytes"},
      {"more entries than allowed", many(20), limits(1 << 20, 10, 8, 1 << 30),
       "the update archive holds more than 10 entries"},
      {"folders nested too deep", deep(9), limits(1 << 20, 100, 8, 1 << 30),
       "the update archive nests deeper than 8 levels: d/d/d/d/d/d/d/d/leaf"},
      {"no room on the disk",
       {file("big", std::string(3000, 'b'))},
       limits(1 << 20, 100, 8, 3000),
       "not enough free space for the update at " + dir.path().string() + ": it needs " +
           std::to_string(3000 + std::stoul(release_bytes) + 100) + " bytes, 3000 are free"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(install_with(c.extra, true, c.limits), c.error) << c.name;
    expect_untouched(c.name);
  }
  // Just within every limit, it installs.
  EXPECT_EQ(install_with(deep(8), true, limits(4096, 10, 8, 1 << 30)), "");
}

TEST_F(BundleArchive, InstallsFilesDirectoriesAndLinksThatStayInside) {
  // Both links are relative and stay inside: "lib/current" leads to "lib/v1", and "bin/run" climbs
  // from "bin" to the root, where the probe lies. The entries with modes 0666 and 0777 are there
  // for the permission checks below.
  EXPECT_EQ(install_with({directory("lib"), directory("lib/v1"), file("lib/v1/data", "payload"),
                          symlink("lib/current", "v1"), directory("bin"), symlink("bin/run", "../probe"),
                          hardlink("probe-copy", "probe"), file("readme", "r", 0444), file("shared.txt", "s", 0666),
                          directory("open", 0777), file("open/run", "r", 0777)}),
            "");
  EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n");
  // Reads through the link, so it proves that the link still resolves after the release has been
  // moved into place.
  EXPECT_EQ(read_text(install / "lib/current/data"), "payload");
  // The target must be stored as it was packed, not rewritten to an absolute path.
  EXPECT_EQ(fs::read_symlink(install / "bin/run"), "../probe");
  EXPECT_EQ(read_text(install / "probe-copy"), "#!/bin/sh\necho 0.3.0\n");
  EXPECT_EQ(fs::status(install / "probe").permissions() & fs::perms::all, fs::perms(0755));
  // Nothing is left writable by group or others.
  EXPECT_EQ(fs::status(install / "shared.txt").permissions() & fs::perms::all, fs::perms(0644));
  // Only the write bits of group and others go: 0777 becomes 0755, and the execute bits stay for
  // both the folder and the file in it.
  EXPECT_EQ(fs::status(install / "open").permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(fs::status(install / "open/run").permissions() & fs::perms::all, fs::perms(0755));
}

TEST_F(BundleArchive, NeverLeavesTheInstalledFolderWritableByOthers) {
  // The old folder's mode must not carry over to the new one, nor be a reason to refuse the
  // update.
  fs::permissions(install, fs::perms(0777));
  EXPECT_EQ(install_with({}), "");
  EXPECT_EQ(fs::status(install).permissions() & fs::perms::all, fs::perms(0755));
}

// Release `n`: its number in every file, a good number of files (so that a
// swap of one against another takes a moment), and its marker.
std::vector<Entry> numbered_release(int n, int files) {
  std::string number = std::to_string(n);
  // The marker lists the release's files by their paths inside "app", one to a line after the
  // first. The loop below adds each data file and its line together, so that the two can't drift
  // apart; the marker doesn't list itself.
  std::string marker = "ai.tirvo.veltrano\nprobe\nversion.txt\n";
  std::vector<Entry> entries{directory("app"), file("app/probe", "#!/bin/sh\necho " + number + "\n", 0755),
                             file("app/version.txt", number + "\n")};
  for (int i = 0; i < files; ++i) {
    std::string name = "data-" + std::to_string(i);
    entries.push_back(file("app/" + name, number));
    marker += name + "\n";
  }
  entries.push_back(file("app/.veltrano-bundle", marker));
  return entries;
}

// Two installations of the same folder at once, of two releases, in two
// threads: one installs, the other is refused, and the folder is one release
// whole, every file and its marker.
TEST_F(BundleArchive, TwoInstallationsAtOnceLeaveOneReleaseWhole) {
  // The overlap depends on thread timing, so the race is run several times. From the second round
  // on, the folder being replaced is itself one of the two releases.
  constexpr int ROUNDS = 12;
  constexpr int FILES = 300;
  for (int n : {1, 2})
    write_archive(dir.path() / ("release-" + std::to_string(n) + ".tar.gz"), numbered_release(n, FILES));
  for (int round = 0; round < ROUNDS; ++round) {
    std::string outcome[2];
    // Holds each thread until both are running, so that neither installs before the other has
    // started.
    std::atomic<int> ready{0};
    auto installation = [&](int n) {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      // Each thread writes its own element, and the elements are read only after both joins, so
      // they need no lock.
      outcome[n - 1] = install_archive(dir.path() / ("release-" + std::to_string(n) + ".tar.gz"));
    };
    std::thread first(installation, 1), second(installation, 2);
    first.join();
    second.join();

    // Stays -1 only if both were refused. If both succeeded it ends as 2, which says nothing about
    // who came last, so the release that stands is read from version.txt instead.
    int installed = -1;
    for (int n : {1, 2}) {
      if (outcome[n - 1].empty()) {
        installed = n;
      } else {
        // Losing the race for the lock is the only failure accepted; another message would mean
        // that the two installations got in each other's way.
        EXPECT_NE(outcome[n - 1].find("another installation of " + install.string() + " is running"), std::string::npos)
            << outcome[n - 1];
      }
    }
    // Both may run one after the other; the later one is then what stands.
    ASSERT_NE(installed, -1) << "round " << round << ": " << outcome[0] << " / " << outcome[1];
    std::string number = read_text(install / "version.txt");
    ASSERT_TRUE(number == "1\n" || number == "2\n") << number;
    // version.txt ends in a newline and the data files don't, so "1\n" becomes "1" before it is
    // compared with them.
    number.pop_back();
    for (int i = 0; i < FILES; ++i) ASSERT_EQ(read_text(install / ("data-" + std::to_string(i))), number) << i;
    EXPECT_TRUE(fs::exists(install / ".veltrano-bundle"));
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(dir.path())) beside.push_back(entry.path().filename().string());
    // Three names belong here: "app" and the two release archives.
    EXPECT_EQ(beside.size(), 3u) << "work folders left beside the installation in round " << round;
  }
}

// The lock holds across processes: a child that holds it makes this
// process's installation wait for nothing and refuse.
TEST_F(BundleArchive, AnInstallationInAnotherProcessIsRefusedAtOnce) {
  // The pipe carries one byte from the child, which says whether it got the lock.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = fork();
  // The lock is taken after the fork, so that it belongs to the child alone. The child then sleeps
  // with the lock held until it is killed.
  if (holder == 0) {
    auto lock = shell::InstallLock::acquire(install);
    char done = lock ? 'y' : 'n';
    (void)!::write(ready[1], &done, 1);
    ::pause();
    // Leaves without running destructors or the test framework's exit code, which in the child
    // would remove the temporary folder the parent is still using.
    _exit(0);
  }
  char done = 0;
  // Blocks until the child has reported, so the installation below can't start before the lock is
  // held.
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ASSERT_EQ(done, 'y');
  auto started = std::chrono::steady_clock::now();
  EXPECT_NE(install_with({}).find("another installation of " + install.string() + " is running"), std::string::npos);
  // The child would hold the lock without end, so an installation that waited for it would hang;
  // the generous bound only tells a refusal from a wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  expect_untouched("held by another process");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // Its end lets go of the lock.
  EXPECT_EQ(install_with({}), "");
}

// The folder rule is looked at again just before the swap, and on the old
// folder just after it: a user's file that arrives during the installation
// is never deleted with the old folder.
TEST_F(BundleArchive, AFileAddedDuringTheInstallationKeepsTheOldFolder) {
  // The message names the folder it was given, so the comparison below also shows that the rule
  // was asked about the installation itself.
  auto only_release_files = [](const fs::path& folder) -> shell::Status {
    if (fs::exists(folder / "user-notes.txt")) return shell::Error{"install", "a user's file is in " + folder.string()};
    return shell::ok_status();
  };
  write_archive(dir.path() / "update.tar.gz",
                {file("probe", "#!/bin/sh\necho 0.3.0\n", 0755), file("version.txt", "0.3.0\n")});

  // Already there at the look before the swap.
  std::ofstream(install / "user-notes.txt") << "mine";
  EXPECT_EQ(install_archive(dir.path() / "update.tar.gz", {}, only_release_files),
            "a user's file is in " + install.string());
  EXPECT_EQ(read_text(install / "user-notes.txt"), "mine");
  // The file must go before the second half, or the first look there would refuse at once.
  fs::remove(install / "user-notes.txt");
  expect_untouched("seen before the swap");

  // Arriving right after that look, before the swap.
  int looks = 0;
  // The verdict is formed before the file is written, so the first look passes and the file is
  // there for the second. The counter limits the writing to the first look.
  auto arriving = [&](const fs::path& folder) -> shell::Status {
    shell::Status verdict = only_release_files(folder);
    if (looks++ == 0) std::ofstream(folder / "user-notes.txt") << "mine";
    return verdict;
  };
  // The rule's own message is not what comes back here: after the swap the refusal has to say that
  // the folder was put back.
  EXPECT_EQ(install_archive(dir.path() / "update.tar.gz", {}, arriving),
            install.string() + " changed during the installation: it is left as it was");
  // One look before the swap and one after it. With a single look the late file would have gone
  // unnoticed.
  EXPECT_EQ(looks, 2);
  EXPECT_EQ(read_text(install / "user-notes.txt"), "mine");
  fs::remove(install / "user-notes.txt");
  expect_untouched("arrived before the swap");
}

}  // namespace
}  // namespace veltrano
