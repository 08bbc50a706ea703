// The updater against a local HTTPS feed, with archives made by tar and
// signed by the minisign command.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <httplib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "context/app_context.h"
#include "shell/services/http/body_stream.h"
#include "shell/services/updater/minisign.h"
#include "shell/services/updater/updater.h"
#include "test_runtime.h"
#include "test_tls.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string read_text(const fs::path& path) {
  std::ifstream input(path, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The feed: a manifest route and the archive route, each answering what the
// test sets.
class Feed {
 public:
  Feed() : server(test::test_certificates().certificate.c_str(), test::test_certificates().key.c_str()) {
    server.Get("/api/veltrano-shell/updates", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      queries.push_back(request.target);
      response.status = manifest_status;
      if (manifest_status == 200) response.set_content(manifest, "application/json");
    });
    server.Get("/release.tar.gz", [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard lock(mutex);
      if (truncate) {
        // Promises the whole archive, sends half, then closes.
        std::string half = archive.substr(0, archive.size() / 2);
        response.set_content_provider(archive.size(), "application/gzip",
                                      [half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                        if (offset >= half.size()) return false;
                                        sink.write(half.data(), half.size());
                                        return true;
                                      });
        return;
      }
      response.set_content(archive, "application/gzip");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~Feed() {
    server.stop();
    thread.join();
  }
  std::string base() const { return "https://localhost:" + std::to_string(port); }

  httplib::SSLServer server;
  int port = 0;
  std::thread thread;
  std::mutex mutex;
  std::vector<std::string> queries;
  int manifest_status = 200;
  std::string manifest;
  std::string archive;
  bool truncate = false;
};

class Updates : public ::testing::Test {
 public:  // the failure table's steps reach into the fixture
  Updates() {
    root = dir.path();
    install = root / "app";
    fs::create_directories(install);
    fs::copy_file(VELTRANO_UPDATE_PROBE, install / "probe");
    write_text(install / "version.txt", "0.2.12\n");
    for (const char* name : {"good", "other"}) {
      test::run_command("minisign -G -W -p " + quote(root / (std::string(name) + ".pub")) + " -s " +
                        quote(root / (std::string(name) + ".key")));
    }
    fs::create_directories(root / "release" / "app");
    fs::copy_file(VELTRANO_UPDATE_PROBE, root / "release" / "app" / "probe");
    write_text(root / "release" / "app" / "version.txt", "0.3.0\n");
    make_release("app", "good", "");
    original_probe = read_text(install / "probe");
  }

  // Archives release/<inside> (or its contents for ".") and signs it.
  void make_release(const std::string& inside, const std::string& key, const std::string& sign_flags) {
    fs::path archive = root / "release.tar.gz";
    fs::remove(archive);
    fs::remove(root / "release.tar.gz.minisig");
    std::string source = inside == "." ? quote(root / "release" / "app") + " ." : quote(root / "release") + " " + inside;
    test::run_command("tar czf " + quote(archive) + " -C " + source);
    test::run_command("minisign -S " + sign_flags + " -s " + quote(root / (key + ".key")) + " -m " + quote(archive) +
                      " -t 'veltrano 0.3.0'");
    feed.archive = read_text(archive);
    signature = shell::base64_encode(read_text(root / "release.tar.gz.minisig"));
    feed.manifest = json{{"version", "0.3.0"}, {"notes", "Faster lenses"}, {"pub_date", "2026-12-01T10:00:00Z"},
                         {"url", feed.base() + "/release.tar.gz"}, {"signature", signature}}
                        .dump();
  }

  // The configured endpoint template, pointed at the local feed.
  std::string endpoint() const {
    auto app = context::build_app_context(context::AssetTable(context::embedded_asset_table()));
    std::string configured = app.config.plugins.at("updater").at("endpoints").at(0);
    return feed.base() + configured.substr(configured.find("/api/"));
  }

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

  // Check, download and install in this process; the first error, or "".
  std::string update(std::vector<json>* events = nullptr, const shell::UpdaterSettings* custom = nullptr) {
    shell::Updater updater(custom ? *custom : settings());
    auto release = updater.check();
    if (!release) return release.error().message;
    if (!release->has_value()) return "no update";
    auto archive = updater.download(**release, [events](const json& event) {
      if (events) events->push_back(event);
    });
    if (!archive) return archive.error().message;
    auto installed = updater.install(*archive);
    return installed ? "" : installed.error().message;
  }

  void expect_untouched() {
    EXPECT_EQ(read_text(install / "version.txt"), "0.2.12\n");
    EXPECT_EQ(read_text(install / "probe"), original_probe);
    for (const auto& entry : fs::directory_iterator(root)) {
      EXPECT_EQ(entry.path().filename().string().find(".app."), std::string::npos) << entry.path();
    }
  }

  test::TempDir dir;
  fs::path root;
  fs::path install;
  Feed feed;
  std::string signature;
  std::string original_probe;
};

TEST_F(Updates, AGoodUpdateInstallsAndTheRestartedProcessReportsTheNewVersion) {
  std::string command = "PROBE_FEED=" + quote(endpoint()) + " PROBE_PUBKEY=" +
                        shell::base64_encode(read_text(root / "good.pub")) + " PROBE_CA=" +
                        quote(test::test_certificates().ca) + " PROBE_DOWNLOADS=" + quote(root / "downloads") + " " +
                        quote(install / "probe") + " > " + quote(root / "out.txt") + " 2>&1";
  int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text(root / "out.txt");
  EXPECT_EQ(read_text(root / "out.txt"), "0.3.0\n");
  EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n");
  for (const auto& entry : fs::directory_iterator(root)) {
    EXPECT_EQ(entry.path().filename().string().find(".app."), std::string::npos) << "left over: " << entry.path();
  }
}

TEST_F(Updates, AskTheFeedWithTheQueryInItsOrderAndReportProgressInOrder) {
  std::vector<json> events;
  ASSERT_EQ(update(&events), "");
  ASSERT_EQ(feed.queries.size(), 1u);
  EXPECT_EQ(feed.queries[0], std::string("/api/veltrano-shell/updates?appname=veltrano&target=linux&arch=") +
                                 shell::UPDATE_ARCH + "&current_version=0.2.12");
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), json({{"event", "Started"}, {"data", {{"contentLength", feed.archive.size()}}}}));
  EXPECT_EQ(events.back(), json({{"event", "Finished"}}));
  std::size_t received = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    received += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, feed.archive.size());
  EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n");
}

TEST_F(Updates, AcceptLegacySignaturesAndFlatArchives) {
  make_release(".", "good", "-l");
  ASSERT_EQ(update(), "");
  EXPECT_EQ(read_text(install / "version.txt"), "0.3.0\n");
}

TEST_F(Updates, FindNothingNewerOn204OrAnOlderRelease) {
  feed.manifest_status = 204;
  EXPECT_EQ(update(), "no update");
  feed.manifest_status = 200;
  feed.manifest = json{{"version", "0.2.12"}, {"url", "x"}, {"signature", signature}}.dump();
  EXPECT_EQ(update(), "no update");
  expect_untouched();
}

TEST_F(Updates, LeaveTheInstallationUntouchedWhenAnythingFails) {
  struct Case {
    const char* name;
    std::function<void(Updates&)> spoil;
    const char* error;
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
       [](Updates& t) { t.feed.manifest = json{{"version", "0.3.0"}, {"url", t.feed.base() + "/release.tar.gz"}}.dump(); },
       "the update manifest has no valid `signature`"},
      {"version that is no version",
       [](Updates& t) { t.feed.manifest = json{{"version", "latest"}, {"url", "x"}, {"signature", "x"}}.dump(); },
       "the update manifest's version is not a semantic version"},
      {"feed failure", [](Updates& t) { t.feed.manifest_status = 500; }, "the update feed answered with status 500"},
      {"trusted comment changed",
       [](Updates& t) {
         std::string text = *shell::base64_decode(t.signature);
         text.replace(text.find("veltrano 0.3.0"), 14, "veltrano 9.9.9");
         t.feed.manifest = json{{"version", "0.3.0"}, {"url", t.feed.base() + "/release.tar.gz"},
                                {"signature", shell::base64_encode(text)}}.dump();
       },
       "the update signature's trusted comment does not verify"},
  };
  for (const Case& c : cases) {
    make_release("app", "good", "");
    feed.truncate = false;
    feed.manifest_status = 200;
    c.spoil(*this);
    std::string error = update();
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    expect_untouched();
  }
}

TEST_F(Updates, RefuseAnArchiveWithoutTheExecutable) {
  fs::remove(root / "release" / "app" / "probe");
  make_release("app", "good", "");
  EXPECT_EQ(update(), "the update does not contain the executable probe");
  expect_untouched();
}

}  // namespace
}  // namespace veltrano
