// The updater against a local HTTPS feed, with archives made by tar and
// signed by the minisign command.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "context/app_context.h"
#include "shell/page_errors.h"
#include "shell/services/http/body_stream.h"
#include "shell/services/updater/install_lock.h"
#include "shell/services/updater/minisign.h"
#include "shell/services/updater/trusted_comment.h"
#include "shell/services/updater/update_leftovers.h"
#include "shell/services/updater/updater.h"
#include "test_runtime.h"
#include "test_tls.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a comparison
// fails with a message instead of an exception.
std::string read_text(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  return text.str();
}

// Makes the parent folders and replaces what the file held. The stream is closed before the
// function returns, so a command run next sees the whole text.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Keeps a path or address in one piece for the shell. The text must not hold a single quote
// itself.
std::string quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The feed: a manifest route and the archive route, each answering what the
// test sets.
class Feed {
 public:
  // Both routes are registered before the server starts to listen, and they read the feed's fields
  // at each request, so a test can change the answers while the server runs.
  Feed() : server(test::test_certificates().certificate.c_str(), test::test_certificates().key.c_str()) {
    server.Get("/api/veltrano-shell/updates", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      // The raw target keeps the query's order, which the parsed parameters would lose.
      queries.push_back(request.target);
      response.status = manifest_status;
      if (manifest_status == 200) response.set_content(manifest, "application/json");
    });
    server.Get("/release.tar.gz", [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard lock(mutex);
      ++archive_requests;
      if (serve_archive) return serve_archive(response);
      if (truncate) {
        // Promises the whole archive, sends half, then closes.
        std::string half = archive.substr(0, archive.size() / 2);
        response.set_content_provider(archive.size(), "application/gzip",
                                      [half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                        // The provider runs after the handler has returned and its
                                        // lock is gone, so it holds its own copy of the half. With
                                        // 1000 bytes announced, the call at offset 0 sends 500 and
                                        // the call at offset 500 returns false, which ends the
                                        // answer early.
                                        if (offset >= half.size()) return false;
                                        sink.write(half.data(), half.size());
                                        return true;
                                      });
        return;
      }
      response.set_content(archive, "application/gzip");
    });
    // Binding here and not in the thread means that the port is known once the constructor is
    // done, so base() gives a usable address from then on.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~Feed() {
    // The stop ends the listening loop, without which the join would wait for good. The thread
    // must be joined before its member is destroyed.
    server.stop();
    thread.join();
  }
  std::string base() const { return "https://localhost:" + std::to_string(port); }

  httplib::SSLServer server;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::vector<std::string> queries;
  int archive_requests = 0;
  int manifest_status = 200;
  std::string manifest;
  std::string archive;
  bool truncate = false;
  // Replaces the archive route's answer when set.
  std::function<void(httplib::Response&)> serve_archive;
};

// Each test gets a temporary folder with an installation of 0.2.12 in "app", a release 0.3.0 in
// "release/app", two key pairs and a feed that offers the release. settings() accepts the key
// "good"; "other" is there to sign with the wrong one. Tests change the release or the feed, then
// run the update either in this process with update() or in a process of its own with
// probe_command().
class Updates : public ::testing::Test {
 public:  // the failure table's steps reach into the fixture
  Updates() {
    root = dir.path();
    install = root / "app";
    fs::create_directories(install);
    // The probe reports the version.txt that lies beside it, so replacing the folder is what
    // changes its answer.
    fs::copy_file(VELTRANO_UPDATE_PROBE, install / "probe");
    write_text(install / "version.txt", "0.2.12\n");
    for (const char* name : {"good", "other"}) {
      // With -W the secret key has no password, so neither this command nor a later signing stops
      // to ask for one.
      test::run_command("minisign -G -W -p " + quote(root / (std::string(name) + ".pub")) + " -s " +
                        quote(root / (std::string(name) + ".key")));
    }
    fs::create_directories(root / "release" / "app");
    fs::copy_file(VELTRANO_UPDATE_PROBE, root / "release" / "app" / "probe");
    write_text(root / "release" / "app" / "version.txt", "0.3.0\n");
    // Comes after the keys and the release folder, which it needs. The feed is a member and
    // already listens, so its port can go into the manifest.
    make_release("app", "good", "");
    original_probe = read_text(install / "probe");
  }

  // Archives release/<inside> (or its contents for ".") and signs it with
  // `comment` as its trusted comment.
  void make_release(const std::string& inside, const std::string& key, const std::string& sign_flags,
                    const std::string& comment = "product:veltrano version:0.3.0") {
    fs::path archive = root / "release.tar.gz";
    // Both names are used again for each release. With the old files gone, a command that fails
    // cannot leave an earlier archive or signature to pass for the new one.
    fs::remove(archive);
    fs::remove(root / "release.tar.gz.minisig");
    // For "app" tar runs in release/ and packs the folder itself, giving app/probe; for "." it
    // runs in release/app/ and packs the contents, giving ./probe with no folder around it.
    std::string source =
        inside == "." ? quote(root / "release" / "app") + " ." : quote(root / "release") + " " + inside;
    test::run_command("tar czf " + quote(archive) + " -C " + source);
    std::string trusted = comment.empty() ? "" : " -t '" + comment + "'";
    test::run_command("minisign -S " + sign_flags + " -s " + quote(root / (key + ".key")) + " -m " + quote(archive) +
                      trusted);
    // The feed sends the archive from memory, so a test can change its bytes without touching the
    // signed file.
    feed.archive = read_text(archive);
    // The manifest carries the whole signature file in base64, trusted comment included, and not
    // just the signature's own line.
    signature = shell::base64_encode(read_text(root / "release.tar.gz.minisig"));
    feed.manifest = json{
        {"version", "0.3.0"},
        {"notes", "Faster lenses"},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"url", feed.base() + "/release.tar.gz"},
        {"signature",
         signature}}.dump();
  }

  std::string archive_url() const { return feed.base() + "/release.tar.gz"; }

  // Runs the installed probe, which updates itself from the feed; its output
  // goes to out.txt.
  std::string probe_command() const {
    // The variables are set for this one command. The endpoint has to be quoted for the & signs in
    // its query, while the key's base64 holds nothing the shell would act on.
    return "env PROBE_FEED=" + quote(endpoint()) +
           " PROBE_PUBKEY=" + shell::base64_encode(read_text(root / "good.pub")) +
           " PROBE_CA=" + quote(test::test_certificates().ca) + " PROBE_DOWNLOADS=" + quote(root / "downloads") + " " +
           quote(install / "probe") + " > " + quote(root / "out.txt") + " 2>&1";
  }

  // The configured endpoint template, pointed at the local feed.
  std::string endpoint() const {
    auto app = context::build_app_context(context::AssetTable(context::embedded_asset_table()));
    std::string configured = app.config.plugins.at("updater").at("endpoints").at(0);
    // Keeps the configured path and query from "/api/" on and changes only the host, so the tests
    // cover the application's own query template. A configured address without "/api/" would make
    // substr throw.
    return feed.base() + configured.substr(configured.find("/api/"));
  }

  // Matches what the probe gets from its environment and its version.txt. The extra CA file is
  // needed because the feed's certificate is signed by the tests' own authority.
  shell::UpdaterSettings settings() const {
    shell::UpdaterSettings s;
    s.endpoints = {endpoint()};
    s.public_key = shell::base64_encode(read_text(root / "good.pub"));
    s.current_version = "0.2.12";
    s.install = shell::InstallTarget{install, "probe"};
    s.extra_ca_file = test::test_certificates().ca.string();
    s.download_directory = root / "downloads";
    return s;
  }

  std::string last_error_code;  // of the last update() that failed

  // Check, download and install in this process; the first error, or "".
  std::string update(std::vector<json>* events = nullptr, const shell::UpdaterSettings* custom = nullptr) {
    shell::Updater updater(custom ? *custom : settings());
    auto release = updater.check();
    // The comma expression stores the error's code in last_error_code and then returns its
    // message.
    auto failed = [this](const shell::Error& error) { return last_error_code = error.code, error.message; };
    if (!release) return failed(release.error());
    // A check can succeed and still hold no release; that is not an error, and last_error_code
    // keeps its old value.
    if (!release->has_value()) return "no update";
    auto archive = updater.download(**release, [events](const json& event) {
      if (events) events->push_back(event);
    });
    if (!archive) return failed(archive.error());
    // install() asks for the lock as an argument, so it is taken first, and it stays in scope
    // until the result is known.
    auto lock = shell::InstallLock::acquire(install);
    if (!lock) return failed(lock.error());
    auto installed = updater.install(*archive, *lock);
    return installed ? "" : failed(installed.error());
  }

  // Compares the installed version and program with what the constructor put there, and looks
  // beside the installation for staging folders, whose names start with ".app.". It holds only
  // while no update has succeeded in the same test.
  void expect_untouched() {
    EXPECT_EQ(read_text(install / "version.txt"), "0.2.12\n");
    EXPECT_EQ(read_text(install / "probe"), original_probe);
    for (const auto& entry : fs::directory_iterator(root)) {
      EXPECT_EQ(entry.path().filename().string().find(".app."), std::string::npos) << entry.path();
    }
  }

  // Declared before the feed and so destroyed after it: the server has stopped by the time the
  // folder is removed.
  test::TempDir dir;
  fs::path root;
  fs::path install;
  Feed feed;
  std::string signature;
  std::string original_probe;
};

TEST_F(Updates, AGoodUpdateInstallsAndTheRestartedProcessReportsTheNewVersion) {
  int status = std::system(probe_command().c_str());
  // Status 0 can come only from the restarted run, since the probe's first run ends with 2 to 5
  // wherever it returns from main. The output is the version alone, so the first run printed
  // nothing.
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text(root / "out.txt");
  EXPECT_EQ(read_text(root / "out.txt"), "0.3.0\n");
  EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n");
  for (const auto& entry : fs::directory_iterator(root)) {
    EXPECT_EQ(entry.path().filename().string().find(".app."), std::string::npos) << "left over: " << entry.path();
  }
}

// A release that puts its program elsewhere in the folder: the new
// release's install.sh refreshes what the installed copy keeps outside the
// folder, and the restart runs the program from its new place.
TEST_F(Updates, AReleaseThatMovesItsProgramRefreshesTheInstalledCopyAndRestartsItFromThere) {
  fs::path release = root / "release" / "app";
  fs::remove(release / "probe");
  fs::remove(release / "version.txt");
  fs::create_directories(release / "bin");
  fs::copy_file(VELTRANO_UPDATE_PROBE, release / "bin" / "probe");
  // The probe looks for version.txt in its own folder, so the file has to move to bin/ along with
  // it.
  write_text(release / "bin" / "version.txt", "0.3.0\n");
  write_text(release / ".veltrano-bundle", "ai.tirvo.veltrano\nbin/probe\nbin/version.txt\ninstall.sh\n");
  // The script writes the folder it lies in and its arguments to refreshed.txt. That shows below
  // that it was run from the installed folder, not from a staging folder, and with --refresh.
  write_text(release / "install.sh",
             "#!/bin/sh\necho \"$(cd \"$(dirname \"$0\")\" && pwd) $*\" > " + quote(root / "refreshed.txt") + "\n");
  fs::permissions(release / "install.sh", fs::perms(0755));
  make_release("app", "good", "");

  int status = std::system(probe_command().c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text(root / "out.txt");
  EXPECT_EQ(read_text(root / "out.txt"), "0.3.0\n") << "the restart did not run bin/probe";
  EXPECT_EQ(read_text(root / "refreshed.txt"), install.string() + " --refresh\n");
  // The update replaces the folder and does not merge into it, so the program's old place is
  // empty.
  EXPECT_FALSE(fs::exists(install / "probe"));

  // A refresh that fails is reported: the launcher may name a program that is gone.
  write_text(release / "install.sh", "#!/bin/sh\nexit 3\n");
  write_text(release / "bin" / "version.txt", "0.4.0\n");
  make_release("app", "good", "", "product:veltrano version:0.4.0");
  // make_release() writes 0.3.0 into each manifest, so the offered version is changed here to
  // agree with the signed comment.
  json manifest = json::parse(feed.manifest);
  manifest["version"] = "0.4.0";
  feed.manifest = manifest.dump();
  // The first update moved the program and raised the version, so the fixture's default settings
  // no longer describe this installation.
  shell::UpdaterSettings moved = settings();
  moved.install = shell::InstallTarget{install, "bin/probe"};
  moved.current_version = "0.3.0";
  EXPECT_EQ(update(nullptr, &moved),
            "the update is installed, but its launcher, icons and metainfo are not refreshed: install.sh --refresh "
            "ended with status 3");
  // The refresh comes after the new folder is in place, so its failure does not take the update
  // back.
  EXPECT_EQ(read_text(install / "bin" / "version.txt"), "0.4.0\n");
}

TEST_F(Updates, AnInstallationKilledHalfWayIsSweptAtTheNextStart) {
  // Some hundreds of megabytes that take a moment to unpack.
  constexpr int BLOBS = 300;
  for (int i = 0; i < BLOBS; ++i) {
    // Each file is 1 MiB of zeros, which compresses to very little: the archive stays quick to
    // serve while unpacking still has to write all 300 MiB.
    write_text(root / "release" / "app" / ("blob-" + std::to_string(i)), std::string(1 << 20, '\0'));
  }
  make_release("app", "good", "");
  pid_t probe = fork();
  if (probe == 0) {
    // The exec lets env and then the probe take the shell's place under the id fork() returned.
    // Without it the kill could hit the shell, and the staging folder would carry another id.
    execl("/bin/sh", "sh", "-c", ("exec " + probe_command()).c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and buffers the child copied
    // from the test process.
    _exit(127);
  }
  // The staging folder carries the probe's process id and a number of its own.
  auto staging_of_probe = [&]() -> std::optional<fs::path> {
    // The closing dash keeps process 42 from matching a folder of process 421.
    std::string prefix = ".app.update-" + std::to_string(probe) + "-";
    for (const auto& entry : fs::directory_iterator(root)) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path();
    }
    return std::nullopt;
  };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Looks every millisecond, because the probe must be caught while it is still unpacking. The
  // loop also ends after 60 seconds, so a probe that never gets that far cannot hang the test.
  while (!staging_of_probe() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // If no folder was found, this path does not exist and the assertion below fails.
  fs::path staging = staging_of_probe().value_or(root / "none");
  kill(probe, SIGKILL);
  int status = 0;
  // Collects the child, so that its id no longer belongs to a process when the next start judges
  // the folder.
  waitpid(probe, &status, 0);
  // SIGKILL cannot be caught, so an end by signal means that the probe had no chance to clean up
  // after itself.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the probe ended before it was killed: " << read_text(root / "out.txt");
  ASSERT_TRUE(fs::exists(staging)) << "killed while unpacking";
  EXPECT_EQ(read_text(install / "version.txt"), "0.2.12\n");

  // The next start sweeps the abandoned folder, and the update then succeeds.
  status = std::system(probe_command().c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text(root / "out.txt");
  EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n");
  EXPECT_FALSE(fs::exists(staging));
  for (const auto& entry : fs::directory_iterator(root)) {
    EXPECT_EQ(entry.path().filename().string().find(".app."), std::string::npos) << "left over: " << entry.path();
  }
}

TEST(UpdateLeftovers, OnlyFoldersOfEndedProcessesAreAbandoned) {
  test::TempDir dir;
  fs::path installed = dir.path() / "app";
  fs::create_directories(installed);
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  // Once it has been waited for, the child is gone and its id stands for an ended process.
  waitpid(ended, nullptr, 0);
  std::string live = std::to_string(getppid());  // the test's parent runs
  std::string own = std::to_string(getpid());
  // Each name is paired with whether the scan without the lock must return it. The accepted forms
  // are ".app.update-" and ".app.incoming-" with the id of an ended process, alone or followed by
  // a dash and a number. A different installation name, a letter after the id, a missing id and a
  // missing first dot each rule a folder out.
  const std::pair<std::string, bool> folders[] = {
      {".app.update-" + std::to_string(ended), true},
      {".app.incoming-" + std::to_string(ended), true},
      {".app.update-" + std::to_string(ended) + "-17", true},
      {".app.update-" + live, false},
      {".app.incoming-" + live + "-3", false},
      {".app.update-" + own + "-4", false},  // an installation under the lock clears it
      {".other.update-" + std::to_string(ended), false},
      {".app.update-" + std::to_string(ended) + "x", false},
      {".app.update-", false},
      {"app.update-" + std::to_string(ended), false},
  };
  for (const auto& [name, abandoned] : folders) fs::create_directories(dir.path() / name);
  write_text(dir.path() / (".app.update-" + std::to_string(ended) + "0"), "a file, not a folder");
  auto found = shell::abandoned_update_folders(installed);
  for (const auto& [name, abandoned] : folders) {
    EXPECT_EQ(std::count(found.begin(), found.end(), dir.path() / name), abandoned ? 1 : 0) << name;
  }
  // Under the install lock this process's own are abandoned too; a live one's never.
  auto under_lock = shell::abandoned_update_folders(installed, /*this_process_too=*/true);
  EXPECT_EQ(std::count(under_lock.begin(), under_lock.end(), dir.path() / (".app.update-" + own + "-4")), 1);
  EXPECT_EQ(std::count(under_lock.begin(), under_lock.end(), dir.path() / (".app.incoming-" + live + "-3")), 0);
  // Exactly one folder is added, the one that carries this process's own id.
  EXPECT_EQ(under_lock.size(), found.size() + 1);
  shell::remove_update_folders(found);
  EXPECT_FALSE(fs::exists(dir.path() / (".app.update-" + std::to_string(ended))));
  EXPECT_TRUE(fs::exists(dir.path() / (".app.update-" + live)));
}

TEST(UpdateLeftovers, TheSweepTakesOnlyDownloadsNobodyIsWriting) {
  test::TempDir dir;
  const fs::path abandoned = dir.path() / "update-0.3.0-4242-0.tar.gz";
  const fs::path arriving = dir.path() / "update-0.3.1-4243-1.tar.gz";
  write_text(abandoned, "half an archive");
  // The open file marks the download as being written for as long as it is held, so it has to stay
  // open until after the first sweep.
  auto writing = shell::open_locked_download(arriving);
  ASSERT_TRUE(writing) << writing.error().message;
  // The second attempt fails although it comes from the same process.
  auto second = shell::open_locked_download(arriving);
  ASSERT_FALSE(second) << "two writers of one download";
  for (const char* other : {"notes.txt", "update-.tar.gz", "update-0.3.0.tar.gz.minisig"}) {
    write_text(dir.path() / other, "not a download");
  }
  // The name fits a download, but it is a folder, and the sweep takes only files.
  fs::create_directories(dir.path() / "update-0.4.0.tar.gz");

  shell::sweep_partial_downloads(dir.path());
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(arriving));
  for (const char* other : {"notes.txt", "update-.tar.gz", "update-0.3.0.tar.gz.minisig", "update-0.4.0.tar.gz"}) {
    EXPECT_TRUE(fs::exists(dir.path() / other)) << other;
  }
  // Closing the file gives up the lock, and the next sweep then treats the download like any other
  // leftover.
  std::fclose(*writing);
  shell::sweep_partial_downloads(dir.path());
  EXPECT_FALSE(fs::exists(arriving)) << "a finished download never installed is a leftover too";
}

// The application's end stops a download that is still arriving: the
// download answers at once, and its file goes.
TEST_F(Updates, AnEndStopsADownloadAndRemovesItsFile) {
  const std::string archive = feed.archive;
  // The first 1024 bytes go out at once and each later piece waits 200 ms, which leaves the
  // download unfinished when the stop is asked for.
  feed.serve_archive = [archive](httplib::Response& response) {
    response.set_content_provider(
        archive.size(), "application/gzip", [archive](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
          return sink.write(archive.data() + offset, std::min<std::size_t>(1024, archive.size() - offset));
        });
  };
  shell::Updater updater(settings());
  auto release = updater.check();
  ASSERT_TRUE(release && release->has_value());
  std::stop_source end;
  bool file_while_arriving = false;
  auto downloaded = updater.download(
      **release,
      [&](const json& event) {
        // The Started event is passed over. By the first Progress event some bytes have arrived,
        // so the file can be looked for before the stop.
        if (event["event"] != "Progress") return;
        // The file's name also holds the process and a number of its own.
        for (const auto& entry : fs::directory_iterator(root / "downloads")) {
          file_while_arriving |= entry.path().filename().string().rfind("update-0.3.0-", 0) == 0;
        }
        end.request_stop();
      },
      end.get_token());
  ASSERT_FALSE(downloaded);
  EXPECT_EQ(downloaded.error().code, "stopped");
  EXPECT_TRUE(file_while_arriving);
  // Only the file goes. The folder itself remains, as is_empty would throw if it were missing.
  EXPECT_TRUE(fs::is_empty(root / "downloads"));
  expect_untouched();
}

TEST_F(Updates, AskTheFeedWithTheQueryInItsOrderAndReportProgressInOrder) {
  std::vector<json> events;
  ASSERT_EQ(update(&events), "");
  // One update asks the feed once, and the query is compared as a whole, so the order of its
  // parameters counts too.
  ASSERT_EQ(feed.queries.size(), 1u);
  EXPECT_EQ(feed.queries[0], std::string("/api/veltrano-shell/updates?appname=veltrano&target=linux&arch=") +
                                 shell::UPDATE_ARCH + "&current_version=0.2.12");
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), json({{"event", "Started"}, {"data", {{"contentLength", feed.archive.size()}}}}));
  EXPECT_EQ(events.back(), json({{"event", "Finished"}}));
  std::size_t received = 0;
  // Leaves out the first and the last event. For Started, Progress 600, Progress 400 and Finished
  // it adds up 1000, which must equal the archive's size.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    received += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, feed.archive.size());
  EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n");
}

TEST_F(Updates, AcceptLegacySignaturesAndFlatArchives) {
  // The -l flag makes minisign sign in its legacy format, and "." packs the release without a
  // folder around it; the updater must take both together.
  make_release(".", "good", "-l");
  ASSERT_EQ(update(), "");
  EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n");
}

TEST_F(Updates, FindNothingNewerOn204OrAnOlderRelease) {
  feed.manifest_status = 204;
  EXPECT_EQ(update(), "no update");
  feed.manifest_status = 200;
  // The offered version equals the installed one, so it is not newer. The url is no address, yet
  // it gives no error, because the address matters only for a newer release.
  feed.manifest = json{{"version", "0.2.12"}, {"url", "x"}, {"signature", signature}}.dump();
  EXPECT_EQ(update(), "no update");
  expect_untouched();
}

TEST_F(Updates, LeaveTheInstallationUntouchedWhenAnythingFails) {
  struct Case {
    const char* name;
    // Changes one thing about a good release that the feed already offers.
    std::function<void(Updates&)> spoil;
    std::string error;
  };
  const Case cases[] = {
      {"tampered archive", [](Updates& t) { t.feed.archive[t.feed.archive.size() / 2] ^= 0x01; },
       "the update's signature does not verify"},
      {"wrong key", [](Updates& t) { t.make_release("app", "other", ""); },
       "the update was signed with a different key than the configured one"},
      {"truncated download", [](Updates& t) { t.feed.truncate = true; }, "the update download failed"},
      {"malformed manifest", [](Updates& t) { t.feed.manifest = "{\"version\": \"0.3.0\", \"url\": "; },
       "the update feed's answer is not a JSON object"},
      {"manifest without signature",
       [](Updates& t) {
         t.feed.manifest = json{{"version", "0.3.0"}, {"url", t.feed.base() + "/release.tar.gz"}}.dump();
       },
       "the update manifest has no valid `signature`"},
      {"version that is no version",
       [](Updates& t) {
         // The url and the signature are no good either; the message shows that the version is
         // reported before them.
         t.feed.manifest = json{{"version", "latest"}, {"url", "x"}, {"signature", "x"}}.dump();
       },
       "the update manifest's version is not a semantic version"},
      {"feed failure", [](Updates& t) { t.feed.manifest_status = 500; }, "the update feed answered with status 500"},
      {"endless manifest",
       [](Updates& t) {
         // The notes alone are as long as the limit, so the rest of the JSON pushes the answer
         // over it.
         t.feed.manifest = json{
             {"version", "0.3.0"},
             {"notes", std::string(shell::MAX_MANIFEST_BYTES, 'n')},
             {"url", t.archive_url()},
             {"signature",
              t.signature}}.dump();
       },
       "the update feed's answer is larger than the limit of " + std::to_string(shell::MAX_MANIFEST_BYTES) + " bytes"},
      {"trusted comment changed",
       [](Updates& t) {
         // Swaps 13 characters for 13 others inside the trusted comment and leaves the signature
         // over that comment as it was. The expected message shows that the comment is verified
         // before the version in it is compared with the offered one.
         std::string text = *shell::base64_decode(t.signature);
         text.replace(text.find("version:0.3.0"), 13, "version:0.3.1");
         t.feed.manifest = json{{"version", "0.3.0"},
                                {"url", t.feed.base() + "/release.tar.gz"},
                                {"signature", shell::base64_encode(text)}}
                               .dump();
       },
       "the update signature's trusted comment does not verify"},
  };
  for (const Case& c : cases) {
    // Undoes what the case before changed, so that each case fails for its own reason only.
    make_release("app", "good", "");
    feed.truncate = false;
    feed.manifest_status = 200;
    c.spoil(*this);
    std::string error = update();
    // Tests for a beginning and not for equality, since a message such as that of a failed
    // download may go on with details.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    expect_untouched();
  }
}

// The signature binds the release to the product and the version the feed
// offers: an older archive, validly signed, cannot pass for a newer one.
TEST_F(Updates, InstallOnlyWhatTheSignatureNamesAsTheOfferedVersion) {
  const std::string refused = "The update was refused: ";
  struct Case {
    const char* name;
    std::string comment;  // the trusted comment minisign signs ("" for its own)
    std::string offered;  // the version the feed offers
    std::string error;    // "" when it installs
  };
  // Signed and offered versions must agree in every part, build metadata included, although build
  // metadata plays no role in which version is newer. A "v" before the offered version is dropped
  // first, so v0.3.0 matches a signed 0.3.0. The comment is split at spaces and tabs but not at
  // commas, which is why the glued case reads as one long product name.
  const Case cases[] = {
      {"signed for 0.1.0, offered as 9.9.9", "product:veltrano version:0.1.0", "9.9.9",
       refused + "it is signed for version 0.1.0, but the feed offered 9.9.9"},
      {"a pre-release passed off as its release", "product:veltrano version:0.3.0-rc.1", "0.3.0",
       refused + "it is signed for version 0.3.0-rc.1, but the feed offered 0.3.0"},
      {"another build of the version", "product:veltrano version:0.3.0+build.1", "0.3.0+build.2",
       refused + "it is signed for version 0.3.0+build.1, but the feed offered 0.3.0+build.2"},
      {"another product", "product:othertool version:0.3.0", "0.3.0",
       refused + "it is signed for another product, othertool"},
      {"no product", "version:0.3.0", "0.3.0", refused + "its signature names no product"},
      {"the comment of the former signing script", "veltrano 0.3.0", "0.3.0",
       refused + "its signature names no product"},
      {"minisign's own comment", "", "0.3.0", refused + "its signature names no product"},
      {"no version", "product:veltrano", "0.3.0", refused + "its signature names no version"},
      {"an empty version", "product:veltrano version:", "0.3.0", refused + "its signature names no version"},
      {"the version twice", "product:veltrano version:0.3.0 version:9.9.9", "9.9.9",
       refused + "its signature names the version twice"},
      {"the version glued to the product", "product:veltrano,version:0.3.0", "0.3.0",
       refused + "it is signed for another product, veltrano,version:0.3.0"},
      {"minisign's tokens beside ours",
       "timestamp:1767225600\tfile:veltrano-0.3.0.tar.gz\tproduct:veltrano version:0.3.0", "0.3.0", ""},
      {"a v before the offered version", "product:veltrano version:0.3.0", "v0.3.0", ""},
  };
  for (const Case& c : cases) {
    make_release("app", "good", "", c.comment);
    feed.manifest = json{{"version", c.offered}, {"url", archive_url()}, {"signature", signature}}.dump();
    feed.archive_requests = 0;
    std::string error = update();
    EXPECT_EQ(error, c.error) << c.name;
    // An accepted release changes the installation, so the folder is built anew at 0.2.12 for the
    // cases that follow.
    if (c.error.empty()) {
      EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n") << c.name;
      fs::remove_all(install);
      fs::create_directories(install);
      fs::copy_file(VELTRANO_UPDATE_PROBE, install / "probe");
      write_text(install / "version.txt", "0.2.12\n");
      continue;
    }
    // The page tells the user why by this code, not by the text.
    EXPECT_EQ(shell::page_error_code(last_error_code), shell::PageErrorCode::UpdateRefused) << c.name;
    EXPECT_EQ(feed.archive_requests, 0) << c.name << ": refused before anything is downloaded";
    // The folder may not have been made at all, and is_empty throws for a missing path, so its
    // existence is asked first.
    EXPECT_TRUE(!fs::exists(root / "downloads") || fs::is_empty(root / "downloads")) << c.name;
    expect_untouched();
  }
}

TEST_F(Updates, RefuseAnArchiveWithoutTheExecutable) {
  // The archive is signed after the program is removed, so its signature is good and the refusal
  // comes from its contents.
  fs::remove(root / "release" / "app" / "probe");
  make_release("app", "good", "");
  EXPECT_EQ(update(), "the update does not contain the executable probe");
  expect_untouched();
}

TEST(ReleaseManifest, TakesOnlySemanticVersionsShortEnoughToNameAFile) {
  // The url and the signature stay the same and are accepted, so the version alone decides the
  // result.
  auto version_of = [](const std::string& version) {
    return shell::parse_release_manifest(
        json{{"version", version}, {"url", "https://localhost/release.tar.gz"}, {"signature", "x"}}.dump());
  };
  // The text in the manifest and the version expected from it. They differ only for v0.3.0, whose
  // "v" is dropped.
  const std::pair<const char*, const char*> valid[] = {
      {"0.3.0", "0.3.0"},
      {"v0.3.0", "0.3.0"},
      {"1.0.0-rc.1", "1.0.0-rc.1"},
      {"1.0.0-alpha.beta-2.0", "1.0.0-alpha.beta-2.0"},
      {"1.0.0-x-y-z.--", "1.0.0-x-y-z.--"},
      {"1.0.0+build.7", "1.0.0+build.7"},
      {"1.0.0-rc.1+sha.5114f85", "1.0.0-rc.1+sha.5114f85"},
  };
  for (const auto& [text, version] : valid) {
    auto release = version_of(text);
    ASSERT_TRUE(release) << text << ": " << release.error().message;
    EXPECT_EQ(release->version, version);
  }
  using namespace std::string_literals;
  // Besides paths, the list holds empty identifiers, numbers with leading zeros, a capital V, a
  // number too large for 64 bits and suffixes of 200 letters. The s suffix on one entry keeps what
  // follows its zero byte: with it the text has 9 characters, and without it the text would end as
  // 0.3.0-a, which is a valid version.
  const std::string invalid[] = {
      "..",
      "/",
      ".",
      "../../etc/cron.d/x",
      "0.3.0/../../x",
      "0.3.0-../../x",
      "0.3.0-a/b",
      "0.3.0+/../x",
      "0.3.0-rc..1",
      "0.3.0-",
      "0.3.0+",
      "0.3.0-01",
      "0.3.0-rc.007",
      "0.3.0-a\0b"s,
      "0.3.0-a\\b",
      "0.3.0 ",
      " 0.3.0",
      "0.3",
      "0.3.0.1",
      "00.3.0",
      "0.3.0-rc_1",
      "0.3.0-é",
      "v",
      "V0.3.0",
      "99999999999999999999999.0.0",
      "0.3.0-" + std::string(200, 'a'),
      "0.3.0+" + std::string(200, 'b'),
  };
  for (const std::string& text : invalid) {
    auto release = version_of(text);
    // Dumping the text as JSON writes the zero byte as an escape, so the failure message shows the
    // whole text.
    ASSERT_FALSE(release) << json(text).dump();
    EXPECT_EQ(release.error().message, "the update manifest's version is not a semantic version") << json(text).dump();
  }
}

TEST_F(Updates, RequireAnHttpsDownloadAddressForANewerRelease) {
  for (const char* url : {"http://localhost/release.tar.gz", "file:///etc/passwd", "ftp://localhost/release.tar.gz",
                          "//localhost/release.tar.gz", "release.tar.gz", "https://"}) {
    feed.manifest = json{{"version", "0.3.0"}, {"url", url}, {"signature", signature}}.dump();
    EXPECT_EQ(update(), "the update manifest's `url` is not an https address") << url;
  }
  expect_untouched();
}

TEST(VersionOrder, PreReleasesFollowSemanticVersionPrecedence) {
  // Each is newer than the one before it.
  const char* ascending[] = {
      "0.2.12-rc.1",   "0.2.12",           "0.3.0-1",    "0.3.0-2",      "0.3.0-10",      "0.3.0-alpha",
      "0.3.0-alpha.1", "0.3.0-alpha.beta", "0.3.0-beta", "0.3.0-beta.2", "0.3.0-beta.11", "0.3.0-rc.1",
      "0.3.0-rc.9",    "0.3.0-rc.10",      "0.3.0",      "0.3.1",        "0.10.0",        "1.0.0"};
  // Compares every pair in both directions and each version with itself, so the answer must be
  // true exactly when j is greater than i. For example, 0.3.0-rc.10 at 13 is newer than 0.3.0-rc.9
  // at 12, because numeric parts compare as numbers; as text, "10" would come before "9".
  for (std::size_t i = 0; i < std::size(ascending); ++i) {
    for (std::size_t j = 0; j < std::size(ascending); ++j) {
      EXPECT_EQ(shell::is_newer_version(ascending[j], ascending[i]), j > i) << ascending[j] << " vs " << ascending[i];
    }
  }
  // Two versions that differ only in build metadata count as equal, so neither is newer.
  EXPECT_FALSE(shell::is_newer_version("0.3.0+build.2", "0.3.0+build.1")) << "build metadata has no precedence";
  EXPECT_FALSE(shell::is_newer_version("0.3.0", "0.3.0+build.1"));
}

TEST_F(Updates, NeverWritesOutsideTheDownloadFolder) {
  for (const char* version : {"0.3.0-x/../../../escape", "../../escape", "0.3.0+/../../escape"}) {
    feed.manifest = json{{"version", version}, {"url", archive_url()}, {"signature", signature}}.dump();
    EXPECT_EQ(update(), "the update manifest's version is not a semantic version") << version;
  }
  // A valid version with both a pre-release and a build part. The signed comment has to name it in
  // full, or the release would be refused before the download.
  make_release("app", "good", "", "product:veltrano version:0.3.0-rc.1+b.2");
  feed.manifest = json{{"version", "0.3.0-rc.1+b.2"}, {"url", archive_url()}, {"signature", signature}}.dump();
  shell::Updater updater(settings());
  auto release = updater.check();
  ASSERT_TRUE(release && release->has_value()) << (release ? "no update" : release.error().message);
  auto archive = updater.download(**release, [](const json&) {});
  ASSERT_TRUE(archive) << archive.error().message;
  // The file lies directly in the download folder, so nothing in the version has added a folder
  // level.
  EXPECT_EQ(archive->parent_path(), root / "downloads");
  std::vector<fs::path> written;
  // Looks through the whole temporary folder, since the versions above climb out of the download
  // folder by two or three levels.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().string().find("escape") != std::string::npos) written.push_back(entry.path());
  }
  EXPECT_TRUE(written.empty());
}

TEST_F(Updates, RefuseARedirectAwayFromHttps) {
  httplib::Server plain;
  std::atomic<int> plain_requests{0};
  // This server would send the real archive with a matching signature, so an updater that followed
  // the redirect would succeed. The count shows whether it was asked at all.
  plain.Get("/release.tar.gz", [&](const httplib::Request&, httplib::Response& response) {
    ++plain_requests;
    response.set_content(feed.archive, "application/gzip");
  });
  int plain_port = plain.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { plain.listen_after_bind(); });
  feed.serve_archive = [plain_port](httplib::Response& response) {
    response.set_redirect("http://127.0.0.1:" + std::to_string(plain_port) + "/release.tar.gz");
  };
  std::string error = update();
  // The server and its thread end before the checks, as the thread's function refers to local
  // variables of this test.
  plain.stop();
  serving.join();
  EXPECT_EQ(error.rfind("the update download failed", 0), 0u) << error;
  EXPECT_EQ(plain_requests, 0);
  expect_untouched();
}

TEST_F(Updates, RefuseDownloadsOverTheLimitOrLongerThanAnnounced) {
  struct Case {
    const char* name;
    std::uint64_t limit;
    std::function<void(httplib::Response&)> serve;
    std::string error;
  };
  const std::string archive = feed.archive;
  // Makes a route answer that sends the archive in chunks. With an empty argument no length is
  // announced; otherwise the header is set by hand, so that it can disagree with the body.
  auto chunked = [archive](std::string announced) {
    return [archive, announced](httplib::Response& response) {
      if (!announced.empty()) response.set_header("Content-Length", announced);
      response.set_chunked_content_provider("application/gzip", [archive](std::size_t offset, httplib::DataSink& sink) {
        // Past the last byte, done() closes the chunked body properly, so the client sees a
        // complete answer and not a broken connection.
        if (offset >= archive.size()) {
          sink.done();
          return true;
        }
        // An archive of 10000 bytes goes out as 4096, 4096 and 1808.
        return sink.write(archive.data() + offset, std::min<std::size_t>(4096, archive.size() - offset));
      });
    };
  };
  // The limit and the announced length are separate bounds: the first two cases announce too much,
  // the third shows its size only as it arrives, and the last stays within the limit but passes
  // its own announced 1000 bytes.
  const Case cases[] = {
      {"announced far over the limit", shell::MAX_UPDATE_DOWNLOAD_BYTES,
       [](httplib::Response& response) {
         // Announces 100 GB and would send it slowly.
         response.set_content_provider(100ull * 1000 * 1000 * 1000, "application/gzip",
                                       [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                         return sink.write(std::string(4096, 'x').data(), 4096);
                                       });
       },
       "the update download is larger than the limit of " + std::to_string(shell::MAX_UPDATE_DOWNLOAD_BYTES) +
           " bytes"},
      {"announced just over a small limit",
       feed.archive.size() - 1,
       {},
       "the update download is larger than the limit of " + std::to_string(feed.archive.size() - 1) + " bytes"},
      {"unannounced and over a small limit", 8192, chunked(""),
       "the update download is larger than the limit of 8192 bytes"},
      {"longer than announced", shell::MAX_UPDATE_DOWNLOAD_BYTES, chunked("1000"),
       "the update download is longer than its announced 1000 bytes"},
  };
  for (const Case& c : cases) {
    // The case without a function of its own clears the override. The feed then sends the archive
    // with its true length, which is one byte over that case's limit.
    feed.serve_archive = c.serve;
    shell::UpdaterSettings limited = settings();
    limited.max_download_bytes = c.limit;
    std::vector<json> events;
    std::string error = update(&events, &limited);
    EXPECT_EQ(error, c.error) << c.name;
    std::size_t received = 0;
    for (const json& event : events) {
      if (event["event"] == "Progress") received += event["data"]["chunkLength"].get<std::size_t>();
    }
    // The bytes reported as progress must stay within the limit even when the size was not known
    // beforehand.
    EXPECT_LE(received, c.limit) << c.name;
    EXPECT_TRUE(!fs::exists(root / "downloads") || fs::is_empty(root / "downloads")) << c.name;
    expect_untouched();
  }
  // The archive itself, chunked and unannounced, within the limit, installs.
  feed.serve_archive = chunked("");
  EXPECT_EQ(update(), "");
  EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n");
}

}  // namespace
}  // namespace veltrano
