#include "shell/services/store/store_service.h"

#include "shell/service_args.h"
#include "shell/services/store/store_file.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {

using nlohmann::json;

namespace {

// A NUL would cut the name short where the system reads it; the other control
// bytes have no place in a file name the page chooses.
bool has_control_byte(const std::string& name) {
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

}  // namespace

Result<std::filesystem::path> StoreCollection::path_of(const std::string& name) const {
  std::filesystem::path relative(name);
  bool inside = !name.empty() && !has_control_byte(name) && relative.is_relative();
  for (const auto& part : relative) {
    if (part == "..") inside = false;
  }
  if (!inside) return Error{"invalid_path", "store path must name a file in the data directory: " + name};
  return directory_ / relative;
}

std::optional<std::uint64_t> StoreCollection::find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  for (const auto& [rid, store] : stores_) {
    if (store.name == name) return rid;
  }
  return std::nullopt;
}

Result<std::uint64_t> StoreCollection::load(const std::string& name) {
  auto path = path_of(name);
  if (!path) return path.error();
  if (auto existing = find(name)) return *existing;
  // A missing or unreadable file is an empty store; the next save replaces it.
  json data = read_store_file(*path).value_or(json::object());
  std::lock_guard lock(mutex_);
  std::uint64_t rid = next_rid_++;
  stores_[rid] = Store{name, std::move(data)};
  return rid;
}

Result<StoreCollection::Store*> StoreCollection::store(std::uint64_t rid) {
  auto found = stores_.find(rid);
  if (found == stores_.end()) return Error{"bad_resource", "store with resource id " + std::to_string(rid) + " not found"};
  return &found->second;
}

Result<json> StoreCollection::with_store(std::uint64_t rid, const std::function<Result<json>(json& data)>& work) {
  std::lock_guard lock(mutex_);
  auto found = store(rid);
  if (!found) return found.error();
  return work((*found)->data);
}

Status StoreCollection::save(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  auto found = store(rid);
  if (!found) return found.error();
  auto path = path_of((*found)->name);
  if (!path) return path.error();
  return write_store_file(*path, (*found)->data);
}

Status StoreCollection::reload(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  auto found = store(rid);
  if (!found) return found.error();
  auto path = path_of((*found)->name);
  if (!path) return path.error();
  std::error_code error;
  if (!std::filesystem::exists(*path, error)) {
    (*found)->data = json::object();
    return ok_status();
  }
  auto data = read_store_file(*path);
  if (!data) return Error{"parse", "store file is not a JSON object: " + path->string()};
  (*found)->data = std::move(*data);
  return ok_status();
}

void StoreService::on_attach(ShellRuntime& runtime) {
  stores_ = std::make_unique<StoreCollection>(runtime.directories().data);
}

void StoreService::handle(const ServiceCall& call, const Responder& responder) {
  ArgReader args(call.args, call.command);
  const std::string& command = call.command;
  auto answer = [&](const auto& result) {
    if (result) {
      responder.resolve(*result);
    } else {
      responder.reject_message(result.error().message);
    }
  };
  if (command == "load" || command == "get_store") {
    auto path = args.string("path");
    if (!path) return answer(Result<json>(path.error()));
    if (command == "load") return answer(stores_->load(*path));
    auto rid = stores_->find(*path);
    return responder.resolve(rid ? json(*rid) : json(nullptr));
  }
  auto rid = args.u64("rid");
  if (!rid) return answer(Result<json>(rid.error()));
  auto status = [&](const Status& result) {
    if (result) return responder.resolve(nullptr);
    responder.reject_message(result.error().message);
  };
  if (command == "save") return status(stores_->save(*rid));
  if (command == "reload") return status(stores_->reload(*rid));

  auto key_arg = [&]() { return args.string("key"); };
  std::function<Result<json>(json&)> work;
  if (command == "set") {
    auto name = key_arg();
    auto value = args.value("value");
    if (!name) return answer(Result<json>(name.error()));
    if (!value) return answer(value);
    work = [name = *name, value = *value](json& data) -> Result<json> { return data[name] = value, json(nullptr); };
  } else if (command == "get" || command == "has" || command == "delete") {
    auto name = key_arg();
    if (!name) return answer(Result<json>(name.error()));
    work = [name = *name, command](json& data) -> Result<json> {
      bool exists = data.contains(name);
      if (command == "get") return json::array({exists ? data[name] : json(nullptr), exists});
      if (command == "delete") data.erase(name);
      return json(exists);
    };
  } else if (command == "clear" || command == "reset") {
    // No store here has defaults, so a reset empties it like a clear.
    work = [](json& data) -> Result<json> { return data = json::object(), json(nullptr); };
  } else if (command == "keys" || command == "values" || command == "entries") {
    work = [command](json& data) -> Result<json> {
      json list = json::array();
      for (const auto& [name, value] : data.items()) {
        if (command == "keys") list.push_back(name);
        if (command == "values") list.push_back(value);
        if (command == "entries") list.push_back(json::array({name, value}));
      }
      return list;
    };
  } else if (command == "length") {
    work = [](json& data) -> Result<json> { return json(data.size()); };
  } else {
    return responder.reject_message(unsupported_command(key(), command));
  }
  answer(stores_->with_store(*rid, work));
}

}  // namespace veltrano::shell
