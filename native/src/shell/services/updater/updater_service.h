#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "shell/service.h"
#include "shell/services/updater/install_location.h"
#include "shell/services/updater/install_lock.h"
#include "shell/services/updater/updater.h"

namespace veltrano::shell {

// The page's self-update commands: "check" answers a handle of a newer
// release (or null), "download" fetches and verifies it with progress on
// the page's channel, "install" replaces the installed application,
// "download_and_install" does both. The endpoint and the key come from the
// configuration's "updater" section. The check's handle says whether this
// copy can replace its own folder ("installable"); where it cannot, nothing
// is downloaded for installing.
class UpdaterService final : public Service {
 public:
  // The installation is where this executable was started from.
  UpdaterService();

  std::string_view key() const override { return "updater"; }
  void handle(const ServiceCall& call, const Responder& responder) override;
  std::vector<std::string_view> commands() const override {
    return {"check", "download", "install", "download_and_install"};
  }

 protected:
  void on_attach(ShellRuntime& runtime) override;

 private:
  struct Pending {
    ReleaseManifest release;
    std::optional<std::filesystem::path> verified_archive;
  };

  void check(const Responder& responder);
  void download(std::uint64_t rid, const ServiceCall& call, bool then_install, const Responder& responder);
  void install(std::uint64_t rid, const Responder& responder);
  // The installation, holding the application's end off until it has
  // finished or rolled back.
  Result<std::filesystem::path> install_held(const std::filesystem::path& archive, const InstallLock& lock);
  // Read afresh each time: the folder may change while the program runs.
  InstallLocation install_location() const;
  // The install lock of this copy's folder, when the folder may be replaced.
  Result<InstallLock> lock_for_install() const;
  // What the folder must still be just before the swap and have been just after it.
  FolderRule folder_rule() const;

  std::filesystem::path executable_;
  std::string identifier_;
  std::unique_ptr<Updater> updater_;
  std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, Pending> pending_;
};

}  // namespace veltrano::shell
