#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrano::context {

// Where a calling page may come from: the application's own pages, or a
// remote address matching a URL pattern.
struct ExecutionContext {
  bool local = true;
  std::string remote_url_pattern;  // only when not local
};

// One grant of one command, as resolved at build time.
struct CommandEntry {
  ExecutionContext context;
  std::vector<std::string> window_patterns;   // glob syntax
  std::vector<std::string> webview_patterns;  // glob syntax
  std::optional<std::uint64_t> scope_id;
};

// An allow list and a deny list of scope values (any JSON value).
struct CommandScope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> allow_commands;
  std::vector<std::string> deny_commands;
  std::optional<CommandScope> scope;
};

struct PermissionSet {
  std::string identifier;
  std::vector<std::string> members;
};

// What one service publishes: its default set, its permissions and further
// named sets.
struct PermissionManifest {
  std::vector<std::string> default_set;
  std::vector<Permission> permissions;
  std::vector<PermissionSet> sets;
};

// The capability tables exactly as the build resolved them.
struct AccessTables {
  std::map<std::string, std::vector<CommandEntry>> allowed;  // by "plugin:<service>|<command>"
  std::map<std::string, std::vector<CommandEntry>> denied;
  std::map<std::uint64_t, CommandScope> command_scopes;
  std::map<std::string, CommandScope> global_scopes;  // by service key
  bool app_commands_checked = false;
  std::map<std::string, PermissionManifest> manifests;  // by service key
};

// Defined by the code that gen_acl writes into the build tree.
AccessTables generated_access_tables();

}  // namespace veltrano::context
