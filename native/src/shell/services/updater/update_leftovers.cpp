#include "shell/services/updater/update_leftovers.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>

#include "shell/leftovers.h"

namespace veltrano::shell {
namespace {

namespace fs = std::filesystem;

constexpr const char* STAGING_MARK = ".update-";
constexpr const char* INCOMING_MARK = ".incoming-";

fs::path beside(const fs::path& installed, const char* mark) {
  static std::atomic<std::uint32_t> next_number{std::random_device{}() % 1'000'000'000};
  return installed.parent_path() /
         ("." + installed.filename().string() + mark + std::to_string(getpid()) + "-" + std::to_string(next_number++));
}

}  // namespace

fs::path staging_folder(const fs::path& installed) { return beside(installed, STAGING_MARK); }
fs::path incoming_folder(const fs::path& installed) { return beside(installed, INCOMING_MARK); }

std::vector<fs::path> abandoned_update_folders(const fs::path& installed, bool this_process_too) {
  std::vector<fs::path> abandoned;
  std::string name = "." + installed.filename().string();
  std::error_code error;
  for (fs::directory_iterator entry(installed.parent_path(), error), end; !error && entry != end;
       entry.increment(error)) {
    if (!entry->is_directory(error) || entry->is_symlink(error)) continue;
    std::string folder = entry->path().filename().string();
    for (const char* mark : {STAGING_MARK, INCOMING_MARK}) {
      auto maker = maker_of(folder, name + mark);
      if (!maker) continue;
      bool own = *maker == getpid();
      if (own ? this_process_too : !process_is_running(*maker)) abandoned.push_back(entry->path());
    }
  }
  return abandoned;
}

void remove_update_folders(const std::vector<fs::path>& folders) {
  std::error_code error;
  for (const fs::path& folder : folders) fs::remove_all(folder, error);
}

}  // namespace veltrano::shell
