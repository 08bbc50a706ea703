/*
 * Answers the page's questions about paths, mostly by working on the text of the path. `handle`
 * sorts the commands into three groups: looking up a base directory, joining a list of parts, and
 * asking one thing about a single path. Paths that are built up pass through `normal` and so share
 * one spelling, while pieces cut from a path are returned as they stand. Nothing is kept between
 * calls.
 */
#include "shell/services/path_service.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "shell/service_args.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {
namespace {

namespace fs = std::filesystem;

// The page's numbering of base directories.
enum BaseDirectory {
  CACHE = 2,
  CONFIG = 3,
  DATA = 4,
  LOCAL_DATA = 5,
  RESOURCE = 11,
  TEMP = 12,
  APP_CONFIG = 13,
  APP_DATA = 14,
  APP_LOCAL_DATA = 15,
  APP_CACHE = 16,
  APP_LOG = 17,
  HOME = 21,
};

// Gives nullopt for a number without a case, for an unset HOME, and when the link to the
// executable cannot be read; `handle` turns each of these into a refusal.
std::optional<fs::path> base_directory(ShellRuntime& runtime, std::uint64_t directory) {
  const AppDirectories& app = runtime.directories();
  const char* home = std::getenv("HOME");
  switch (directory) {
    // The shared folder is taken to be the one directly above the application's own:
    // /home/u/.cache/demo gives /home/u/.cache.
    case CACHE: return app.cache.parent_path();
    case CONFIG: return app.config.parent_path();
    case DATA:
    case LOCAL_DATA: return app.data.parent_path();
    case RESOURCE: {
      std::error_code error;
      fs::path executable = fs::read_symlink("/proc/self/exe", error);
      return error ? std::nullopt : std::optional<fs::path>(executable.parent_path());
    }
    case TEMP: return fs::temp_directory_path();
    case APP_CONFIG: return app.config;
    case APP_DATA:
    case APP_LOCAL_DATA: return app.data;
    case APP_CACHE: return app.cache;
    case APP_LOG: return app.data / "logs";
    case HOME: return home ? std::optional<fs::path>(home) : std::nullopt;
    default: return std::nullopt;
  }
}

// Normalising may leave a trailing slash: "a/b/.." becomes "a/" and is returned as "a". The size
// test keeps the root "/" whole, and an empty path becomes ".".
std::string normal(const fs::path& path) {
  std::string text = path.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? "." : text;
}

Result<std::vector<std::string>> string_list(const ArgReader& args, const std::string& key) {
  auto value = args.value(key);
  if (!value) return value.error();
  std::vector<std::string> list;
  for (const auto& item : *value) {
    if (!item.is_string()) return Error{"invalid_args", "invalid args `" + key + "`: expected a list of strings"};
    list.push_back(item.get<std::string>());
  }
  return list;
}

}  // namespace

void PathService::handle(const ServiceCall& call, const Responder& responder) {
  ArgReader args(call.args, call.command);
  const std::string& command = call.command;
  auto fail = [&](const Error& error) { responder.reject(error); };

  if (command == "resolve_directory") {
    auto directory = args.u64("directory");
    if (!directory) return fail(directory.error());
    auto base = base_directory(*runtime_, *directory);
    if (!base) return responder.reject_message("unknown path: base directory " + std::to_string(*directory));
    auto relative = args.optional_string("path");
    if (!relative) return fail(relative.error());
    return responder.resolve(normal(relative->has_value() ? *base / **relative : *base));
  }
  if (command == "resolve" || command == "join") {
    auto paths = string_list(args, "paths");
    if (!paths) return fail(paths.error());
    // With no parts, "resolve" gives the working directory and "join" gives ".". Appending an
    // absolute part drops what came before it, so resolving "/a" and "/b" gives "/b".
    fs::path result = command == "resolve" ? fs::current_path() : fs::path();
    for (const std::string& part : *paths) result /= part;
    return responder.resolve(normal(result));
  }
  // "basename" has no branch of its own below: a name added here without one would be answered as
  // a basename.
  if (command != "normalize" && command != "dirname" && command != "extname" && command != "basename" &&
      command != "is_absolute") {
    return responder.reject(unsupported_command(key(), command));
  }
  auto path_text = args.string("path");
  if (!path_text) return fail(path_text.error());
  fs::path path(*path_text);
  if (command == "normalize") return responder.resolve(normal(path));
  if (command == "is_absolute") return responder.resolve(path.is_absolute());
  if (command == "dirname") {
    if (!path.has_parent_path()) return responder.reject_message("the path has no parent: " + *path_text);
    return responder.resolve(path.parent_path().string());
  }
  if (command == "extname") {
    if (!path.has_extension()) return responder.reject_message("the path has no extension: " + *path_text);
    // Drops the dot, so "a.tar.gz" gives "gz". A name like ".profile" has no extension and was
    // refused above.
    return responder.resolve(path.extension().string().substr(1));
  }
  std::string name = path.filename().string();
  auto extension = args.optional_string("ext");
  if (!extension) return fail(extension.error());
  // The suffix is compared literally and must be shorter than the name: "a.txt" with ".txt" gives
  // "a", while ".txt" with ".txt" stays whole.
  if (extension->has_value() && name.size() > (*extension)->size() &&
      name.compare(name.size() - (*extension)->size(), std::string::npos, **extension) == 0) {
    name.resize(name.size() - (*extension)->size());
  }
  responder.resolve(name);
}

}  // namespace veltrano::shell
