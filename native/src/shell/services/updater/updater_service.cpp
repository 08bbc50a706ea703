/*
 * Answers the page's update commands by running an Updater on the runtime's worker tasks. A
 * successful check stores the release under a new number, the rid, which the page passes back to
 * download or install; a plain download adds the verified archive's path to that entry, where
 * install looks for it. The table of releases is shared between threads and guarded by one mutex,
 * held only for short lookups and changes and not during network or disk work. Both ways of
 * installing take the folder's install lock first, then go through install_held and end in a
 * restart from the path it returns.
 */
#include "shell/services/updater/updater_service.h"

#include "shell/build_settings.h"
#include "shell/channel.h"
#include "shell/service_args.h"
#include "shell/services/process_service.h"
#include "shell/services/unsupported_service.h"
#include "shell/services/updater/update_leftovers.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {
namespace {

using nlohmann::json;

// Without an "updater" object in the configuration no endpoints are set, and Updater::check then
// answers with a "config" error. Entries of the endpoint list that are not strings are skipped.
// Target, architecture and size limits keep their defaults.
UpdaterSettings settings_from(const context::AppContext& context, const InstallTarget& target,
                              const AppDirectories& directories) {
  UpdaterSettings settings;
  auto section = context.config.plugins.find("updater");
  if (section != context.config.plugins.end() && section->second.is_object()) {
    for (const auto& endpoint : section->second.value("endpoints", json::array())) {
      if (endpoint.is_string()) settings.endpoints.push_back(endpoint.get<std::string>());
    }
    settings.public_key = section->second.value("pubkey", "");
  }
  settings.current_version = context.package.version.to_string();
  settings.install = target;
  settings.extra_ca_file = EXTRA_CA_FILE;
  settings.download_directory = directories.cache / "updates";
  return settings;
}

}  // namespace

UpdaterService::UpdaterService() : executable_(current_process_image().executable) {}

void UpdaterService::on_attach(ShellRuntime& runtime) {
  // Must be set before install_location() is called, which uses it to recognise the installation.
  identifier_ = runtime.context().config.identifier;
  const InstallTarget target = install_location().target;
  updater_ = std::make_unique<Updater>(settings_from(runtime.context(), target, runtime.directories()));
  // What a download or an installation killed half-way left behind, looked
  // for and removed on a worker once the page is up.
  runtime.after_first_page([&runtime, settings = updater_->settings()] {
    runtime.tasks().submit([settings] {
      // Leaves this process's own folders alone, since the task does not hold the install lock and
      // an installation may already be running.
      remove_update_folders(abandoned_update_folders(settings.install.directory));
      sweep_partial_downloads(settings.download_directory);
    });
  });
}

InstallLocation UpdaterService::install_location() const { return locate_installation(executable_, identifier_); }

// Asks for permission before taking the lock, so a folder that may not be replaced gives its own
// reason and is never locked.
Result<InstallLock> UpdaterService::lock_for_install() const {
  InstallLocation location = install_location();
  if (auto permitted = location.replace_permitted(); !permitted) return permitted.error();
  return InstallLock::acquire(location.target.directory);
}

FolderRule UpdaterService::folder_rule() const {
  // The identifier is copied into the rule, so the rule stays valid independently of this object.
  return [identifier = identifier_](const std::filesystem::path& folder) {
    return folder_replace_permitted(folder, identifier);
  };
}

// "check" is the only command without a rid. Unknown commands are refused before their arguments
// are read, and the last line serves both "download" and "download_and_install", told apart by the
// flag.
void UpdaterService::handle(const ServiceCall& call, const Responder& responder) {
  const std::string& command = call.command;
  if (command == "check") return check(responder);
  if (!carries_out(command)) return responder.reject(unsupported_command(key(), command));
  auto rid = ArgReader(call.args, command).u64("rid");
  if (!rid) return responder.reject(rid.error());
  if (command == "install") return install(*rid, responder);
  download(*rid, call, command == "download_and_install", responder);
}

void UpdaterService::check(const Responder& responder) {
  // The feed request blocks, so it runs on a worker, and the lifetime's stop token ends it when
  // the application closes.
  runtime_->tasks().submit([this, responder] {
    auto found = updater_->check(runtime_->lifetime().stop_token());
    if (!found) return responder.reject(found.error());
    if (!found->has_value()) return responder.resolve(nullptr);
    const ReleaseManifest& release = **found;
    json handle{{"currentVersion", updater_->settings().current_version},
                {"version", release.version},
                {"date", release.pub_date.empty() ? json(nullptr) : json(release.pub_date)},
                {"body", release.notes.empty() ? json(nullptr) : json(release.notes)},
                {"rawJson", release.raw},
                {"installable", install_location().replaceable()}};
    {
      std::lock_guard lock(mutex_);
      // Numbers start at 1 and are not reused: two checks that find the same release give 1 and 2,
      // each with its own download state.
      handle["rid"] = next_rid_;
      pending_[next_rid_++] = Pending{release, std::nullopt};
    }
    responder.resolve(handle);
  });
}

void UpdaterService::download(std::uint64_t rid, const ServiceCall& call, bool then_install,
                              const Responder& responder) {
  auto reference = ArgReader(call.args, call.command).value("onEvent");
  if (!reference) return responder.reject(reference.error());
  auto channel = Channel::to_page(*runtime_, call.origin.window_label, *reference);
  if (!channel) return responder.reject(channel.error());
  // Copied out under the mutex, so the long download works on its own copy while other commands
  // use the table.
  std::optional<ReleaseManifest> release;
  {
    std::lock_guard lock(mutex_);
    if (auto found = pending_.find(rid); found != pending_.end()) release = found->second.release;
  }
  if (!release) return responder.reject(Error{"bad_resource", "no update with id " + std::to_string(rid)});
  runtime_->tasks().submit([this, rid, release = *release, channel = *channel, then_install, responder] {
    // Held from the download to the swap: a second installation is refused
    // at once rather than mixed with this one.
    std::optional<InstallLock> lock;
    if (then_install) {
      auto locked = lock_for_install();
      if (!locked) return responder.reject(locked.error());
      lock.emplace(std::move(*locked));
    }
    // The call returns only when the download is over, so the event function may refer to the
    // channel by reference.
    auto archive = updater_->download(
        release, [&channel](const json& event) { channel.send(event); }, runtime_->lifetime().stop_token());
    if (!archive) return responder.reject(archive.error());
    if (then_install) {
      auto installed = install_held(*archive, *lock);
      if (!installed) return responder.reject(installed.error());
      restart_from(installed->string());
    } else {
      std::lock_guard lock(mutex_);
      // Reached only after the signature has been verified, so an entry with a path marks an
      // archive that install() may use. A repeated download replaces the path.
      pending_[rid].verified_archive = *archive;
    }
    responder.resolve(nullptr);
  });
}

void UpdaterService::install(std::uint64_t rid, const Responder& responder) {
  std::optional<std::filesystem::path> archive;
  {
    std::lock_guard lock(mutex_);
    if (auto found = pending_.find(rid); found != pending_.end()) archive = found->second.verified_archive;
  }
  // An unknown rid and a release not yet downloaded give the same answer.
  if (!archive) return responder.reject_message("the update has not been downloaded");
  runtime_->tasks().submit([this, archive = *archive, responder] {
    // Taken only now, as a separate download holds no lock; another installation may have started
    // in between, and this one is then refused.
    auto lock = lock_for_install();
    if (!lock) return responder.reject(lock.error());
    auto installed = install_held(archive, *lock);
    if (!installed) return responder.reject(installed.error());
    restart_from(installed->string());
    responder.resolve(nullptr);
  });
}

// An installation holds the application's end off: closing the window then
// waits, the window still shown, until it has swapped the new version in or
// rolled back, which it does at its next step once the end is asked for.
Result<std::filesystem::path> UpdaterService::install_held(const std::filesystem::path& archive,
                                                           const InstallLock& lock) {
  // Needs a name: an unnamed temporary would be released at the end of this statement, before the
  // installation starts.
  Lifetime::Hold hold = runtime_->lifetime().hold();
  return updater_->install(archive, lock, folder_rule(), runtime_->lifetime().stop_token());
}

}  // namespace veltrano::shell
