#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/result.h"
#include "shell/service.h"
#include "shell/services/store/ordered_queue.h"
#include "shell/services/store/store_file.h"

namespace veltrano::shell {

// Key-value store files in one directory (the application's data
// directory), each loaded once and named by a resource id. All work on a
// store, its file's reading and writing and every read or change of its
// contents, runs on that store's own ordered queue off the caller's thread:
// a store answers in the order it was asked, a save answers once its data
// is on disk, and a slow disk holds up no other store.
class StoreCollection {
 public:
  // Receives one answer, on a worker thread or (for a call refused at once)
  // on the caller's.
  using Done = std::function<void(const Result<nlohmann::json>& answer)>;
  using Work = std::function<Result<nlohmann::json>(nlohmann::json& data)>;

  // `steps` reach every save of every store (a test interrupts them). A store
  // file named by a plain file name that is still in `former_directory`,
  // where earlier versions kept it, moves into `directory` at its first load.
  // A file that cannot be taken is kept aside, the store starts empty, and
  // `report` hears of it.
  StoreCollection(std::filesystem::path directory, TaskPool& pool, SaveSteps steps = {},
                  std::optional<std::filesystem::path> former_directory = std::nullopt, LocalFileReport report = {});

  // Answers the store's id once its file is read; loads it the first time
  // the name is asked for.
  void load(const std::string& name, const Done& done);
  // Answers the id of a store loaded under the name, or null.
  void get_store(const std::string& name, const Done& done);

  // Runs `work` on the store's contents and answers with its result.
  void with_store(std::uint64_t rid, Work work, const Done& done);
  void save(std::uint64_t rid, const Done& done);
  void reload(std::uint64_t rid, const Done& done);
  // Answers with `refusal` in the store's turn, so it keeps its place among
  // the store's answers (at once when no store has the id).
  void refuse(std::uint64_t rid, Error refusal, const Done& done);

  Result<std::filesystem::path> path_of(const std::string& name) const;

 private:
  struct Store {
    std::filesystem::path path;
    std::shared_ptr<OrderedQueue> queue;
    nlohmann::json data = nlohmann::json::object();  // touched only on the queue
  };
  using StorePtr = std::shared_ptr<Store>;
  StorePtr find(std::uint64_t rid);
  // Runs `task` on the store's queue, or refuses an unknown id at once.
  void in_turn(std::uint64_t rid, const Done& done, std::function<void(Store&)> task);
  // Keeps the file aside and reports it.
  void set_aside(const std::filesystem::path& path, const std::string& reason) const;

  std::filesystem::path directory_;
  std::optional<std::filesystem::path> former_directory_;
  TaskPool& pool_;
  SaveSteps steps_;
  LocalFileReport report_;
  std::mutex mutex_;  // guards the maps, not the stores' contents
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, StorePtr> stores_;
  std::map<std::filesystem::path, std::uint64_t> rids_;  // by the file's path_of
};

// The store files' own folder in the data directory, apart from the web
// engine's storage there, so that no store name reaches the engine's files.
inline constexpr const char* STORE_FOLDER = "stores";

// The page's store commands over a StoreCollection in the data directory's
// store folder.
class StoreService final : public Service {
 public:
  std::string_view key() const override { return "store"; }
  void handle(const ServiceCall& call, const Responder& responder) override;
  std::vector<std::string_view> commands() const override {
    return {"load",  "get_store", "set",    "get",     "has",    "delete", "clear",
            "reset", "keys",      "values", "entries", "length", "reload", "save"};
  }

 protected:
  void on_attach(ShellRuntime& runtime) override;

 private:
  std::unique_ptr<StoreCollection> stores_;
};

}  // namespace veltrano::shell
