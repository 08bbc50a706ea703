/*
 * Keeps the page's key-value stores, one JSON object per file, and answers commands on them.
 * Loading a file gives it a resource id, which most other commands use to name the store; `mutex_`
 * guards the two maps from path to id and from id to store. A store's data is touched just by
 * tasks on that store's queue, so it needs no lock, and those answers come from a pool worker.
 * Changes stay in memory until a save. `on_attach` creates the collection and has to run before
 * the first `handle`.
 */
#include "shell/services/store/store_service.h"

#include "shell/control_bytes.h"
#include "shell/service_args.h"
#include "shell/services/store/store_file.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {

using nlohmann::json;

namespace {

// Moves a store's file, named by `name`, from where earlier versions kept it
// to `path`, once: never over a file already there.
void take_over_former_file(const std::optional<std::filesystem::path>& former_directory, const std::string& name,
                           const std::filesystem::path& path) {
  // Only plain file names: a former path into a folder may be the engine's.
  std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
  // "a.dat" and "./a.dat" both normalise to one component and go on; "sub/a.dat" has two and is
  // left where it is.
  if (!former_directory || std::distance(relative.begin(), relative.end()) != 1) return;
  std::error_code error;
  std::filesystem::path former = *former_directory / relative;
  // The links themselves are examined: a former file that is a symlink is not moved, and even a
  // dangling link at `path` counts as taken.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(former, error)) ||
      std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
    return;
  }
  std::filesystem::create_directories(path.parent_path(), error);
  std::filesystem::rename(former, path, error);
}

}  // namespace

// The check for ".." sees the name as given, before normalising, so "a/../b.dat" is refused
// although it would end up inside the directory. "sub/./b.dat" passes and becomes "sub/b.dat".
Result<std::filesystem::path> StoreCollection::path_of(const std::string& name) const {
  std::filesystem::path relative(name);
  bool inside = !name.empty() && !has_control_byte(name) && relative.is_relative();
  for (const auto& part : relative) {
    if (part == "..") inside = false;
  }
  if (!inside) return Error{"invalid_path", "store path must name a file in the data directory: " + name};
  // One spelling per file ("./a.dat" and "a.dat" alike), so one file is one store.
  return directory_ / relative.lexically_normal();
}

StoreCollection::StoreCollection(std::filesystem::path directory, TaskPool& pool, SaveSteps steps,
                                 std::optional<std::filesystem::path> former_directory, LocalFileReport report)
    : directory_(std::move(directory)),
      former_directory_(std::move(former_directory)),
      pool_(pool),
      steps_(std::move(steps)),
      report_(std::move(report)) {}

// The lock is held from the lookup until both maps have the new entry, so two loads of one path
// cannot create two stores. The queued task uses `this`, so the collection must outlive its tasks.
void StoreCollection::load(const std::string& name, const Done& done) {
  auto path = path_of(name);
  if (!path) return done(path.error());
  std::unique_lock lock(mutex_);
  auto known = rids_.find(*path);
  if (known != rids_.end()) {
    // Answers after the first load's reading, even while that still runs.
    std::uint64_t rid = known->second;
    // `in_turn` takes the same mutex through `find`, and it is not recursive: calling it with the
    // lock held would deadlock.
    lock.unlock();
    return in_turn(rid, done, [rid, done](Store&) { done(json(rid)); });
  }
  std::uint64_t rid = next_rid_++;
  auto store = std::make_shared<Store>(Store{*path, OrderedQueue::create(pool_)});
  stores_[rid] = store;
  rids_[*path] = rid;
  lock.unlock();
  store->queue->push([this, former = former_directory_, name, store, rid, done] {
    take_over_former_file(former, name, store->path);
    remove_leftover_temporaries(store->path);
    // A missing file is an empty store; so is an unreadable one, which is
    // kept aside first rather than replaced by the next save.
    auto data = read_store_file(store->path);
    if (!data) set_aside(store->path, data.error().message);
    store->data = data && *data ? std::move(**data) : json::object();
    done(json(rid));
  });
}

// Looks a store up without creating it. A name that `path_of` refuses is answered with null, just
// like one that was not loaded, and not with an error.
void StoreCollection::get_store(const std::string& name, const Done& done) {
  auto path = path_of(name);
  std::unique_lock lock(mutex_);
  auto known = path ? rids_.find(*path) : rids_.end();
  if (known == rids_.end()) return lock.unlock(), done(json(nullptr));
  std::uint64_t rid = known->second;
  lock.unlock();
  in_turn(rid, done, [rid, done](Store&) { done(json(rid)); });
}

StoreCollection::StorePtr StoreCollection::find(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  auto found = stores_.find(rid);
  return found == stores_.end() ? nullptr : found->second;
}

// `done` is used here just for an unknown id, and then on the caller's thread; otherwise the task
// has to give the answer itself. The captured pointer keeps the store alive until the task has
// run.
void StoreCollection::in_turn(std::uint64_t rid, const Done& done, std::function<void(Store&)> task) {
  StorePtr store = find(rid);
  if (!store) return done(Error{"bad_resource", "store with resource id " + std::to_string(rid) + " not found"});
  store->queue->push([store, task = std::move(task)] { task(*store); });
}

void StoreCollection::with_store(std::uint64_t rid, Work work, const Done& done) {
  in_turn(rid, done, [work = std::move(work), done](Store& store) { done(work(store.data)); });
}

// Writes the data as it stands when the task's turn comes: changes queued before the save are
// included, later ones are not.
void StoreCollection::save(std::uint64_t rid, const Done& done) {
  in_turn(rid, done, [steps = steps_, done](Store& store) {
    Status written = write_store_file(store.path, store.data, steps);
    if (!written) return done(written.error());
    done(json(nullptr));
  });
}

void StoreCollection::reload(std::uint64_t rid, const Done& done) {
  in_turn(rid, done, [this, done](Store& store) {
    auto data = read_store_file(store.path);
    // Returns before `store.data` is assigned, so a failed read leaves the values in memory as
    // they were.
    if (!data) {
      set_aside(store.path, data.error().message);
      return done(Error{"parse", "store file cannot be read (" + data.error().message + "): " + store.path.string()});
    }
    store.data = *data ? std::move(**data) : json::object();
    done(json(nullptr));
  });
}

void StoreCollection::set_aside(const std::filesystem::path& path, const std::string& reason) const {
  LocalFileProblem problem = keep_unreadable_aside(path, reason);
  if (report_) report_(problem);
}

// Sends a refusal through the store's queue so that it does not overtake the answers to earlier
// calls on that store. With an unknown id there is no order to keep, and the refusal is answered
// at once.
void StoreCollection::refuse(std::uint64_t rid, Error refusal, const Done& done) {
  StorePtr store = find(rid);
  if (!store) return done(refusal);
  store->queue->push([refusal = std::move(refusal), done] { done(refusal); });
}

void StoreService::on_attach(ShellRuntime& runtime) {
  const std::filesystem::path& data = runtime.directories().data;
  stores_ = std::make_unique<StoreCollection>(data / STORE_FOLDER, runtime.tasks(), SaveSteps{}, data,
                                              runtime.notices().local_file_reporter());
}

void StoreService::handle(const ServiceCall& call, const Responder& responder) {
  ArgReader args(call.args, call.command);
  const std::string& command = call.command;
  if (!carries_out(command)) return responder.reject(unsupported_command(key(), command));
  // Holds its own copy of the responder, because a worker may call it after `handle` has returned.
  StoreCollection::Done answer = [responder](const Result<json>& result) {
    if (result) return responder.resolve(*result);
    responder.reject(result.error());
  };
  if (command == "load" || command == "get_store") {
    auto path = args.string("path");
    if (!path) return answer(path.error());
    if (command == "load") return stores_->load(*path, answer);
    return stores_->get_store(*path, answer);
  }
  auto rid = args.u64("rid");
  if (!rid) return answer(rid.error());
  if (command == "save") return stores_->save(*rid, answer);
  if (command == "reload") return stores_->reload(*rid, answer);

  auto key_arg = [&]() { return args.string("key"); };
  StoreCollection::Work work;
  if (command == "set") {
    auto name = key_arg();
    auto value = args.value("value");
    // The id is known by now, so a bad argument is refused in the store's turn; a bad id above had
    // no queue to wait in.
    if (!name) return stores_->refuse(*rid, name.error(), answer);
    if (!value) return stores_->refuse(*rid, value.error(), answer);
    // Name and value are captured as copies, since the work runs later and cannot rely on this
    // call's arguments.
    work = [name = *name, value = *value](json& data) -> Result<json> { return data[name] = value, json(nullptr); };
  } else if (command == "get" || command == "has" || command == "delete") {
    auto name = key_arg();
    if (!name) return stores_->refuse(*rid, name.error(), answer);
    // `exists` is taken before the erase, so "delete" tells whether there was something to remove.
    // "get" answers a pair to tell a stored null, [null, true], from a missing key, [null, false],
    // and indexes only an existing key, because `data[name]` would insert a missing one.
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
    // The JSON library keeps object keys sorted, so the three lists line up by index: {"b": 1,
    // "a": 2} gives keys ["a", "b"] and values [2, 1].
    work = [command](json& data) -> Result<json> {
      json list = json::array();
      for (const auto& [name, value] : data.items()) {
        if (command == "keys") list.push_back(name);
        if (command == "values") list.push_back(value);
        if (command == "entries") list.push_back(json::array({name, value}));
      }
      return list;
    };
  } else {
    // Any accepted command without a branch above ends here and is answered with the number of
    // keys, so a new command needs its own branch.
    work = [](json& data) -> Result<json> { return json(data.size()); };  // length
  }
  stores_->with_store(*rid, std::move(work), answer);
}

}  // namespace veltrano::shell
