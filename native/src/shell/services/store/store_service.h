#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "shell/result.h"
#include "shell/service.h"

namespace veltrano::shell {

// Key-value store files in one directory (the application's data
// directory), each loaded once and named by a resource id.
class StoreCollection {
 public:
  explicit StoreCollection(std::filesystem::path directory) : directory_(std::move(directory)) {}

  // The store's id; loads the file the first time the name is asked for.
  Result<std::uint64_t> load(const std::string& name);
  std::optional<std::uint64_t> find(const std::string& name) const;

  // Runs `work` on the store's contents under the collection's lock.
  Result<nlohmann::json> with_store(std::uint64_t rid,
                                    const std::function<Result<nlohmann::json>(nlohmann::json& data)>& work);
  Status save(std::uint64_t rid);
  Status reload(std::uint64_t rid);

  Result<std::filesystem::path> path_of(const std::string& name) const;

 private:
  struct Store {
    std::string name;
    nlohmann::json data = nlohmann::json::object();
  };
  Result<Store*> store(std::uint64_t rid);

  std::filesystem::path directory_;
  mutable std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, Store> stores_;
};

// The page's store commands over a StoreCollection in the data directory.
class StoreService final : public Service {
 public:
  std::string_view key() const override { return "store"; }
  void handle(const ServiceCall& call, const Responder& responder) override;

 protected:
  void on_attach(ShellRuntime& runtime) override;

 private:
  std::unique_ptr<StoreCollection> stores_;
};

}  // namespace veltrano::shell
