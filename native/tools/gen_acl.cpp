// Build-time resolver of the capability into the access tables.
//
//   gen_acl <capability.json> <permissions dir> <out .cpp> [NAME=VALUE ...]
//
// Each grant of the capability ("<service key>:<permission or set>", or an
// object that adds scope entries) is expanded through the services'
// permission manifests into command entries; the result is written as plain
// C++ that builds the tables, so nothing is resolved when the application runs.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "generator_text.h"

using generator::read_file;
using generator::substitute;
using nlohmann::json;

namespace {

std::string quoted(const std::string& text) { return json(text).dump(); }

std::string json_value(const json& value) { return "nlohmann::json::parse(" + quoted(value.dump()) + ")"; }

std::string strings(const json& list) {
  std::string code = "{";
  for (const auto& item : list) code += quoted(item.get<std::string>()) + ", ";
  return code + "}";
}

std::string scope_code(const json& allow, const json& deny) {
  std::string code = "CommandScope{{";
  for (const auto& value : allow) code += json_value(value) + ", ";
  code += "}, {";
  for (const auto& value : deny) code += json_value(value) + ", ";
  return code + "}}";
}

struct Resolver {
  std::map<std::string, json> manifests;  // by service key

  const json& manifest(const std::string& key) const {
    auto found = manifests.find(key);
    if (found == manifests.end()) throw std::runtime_error("no permission manifest for " + key);
    return found->second;
  }

  // "<key>:<id>" with the id after the last colon.
  static std::pair<std::string, std::string> split(const std::string& reference) {
    auto colon = reference.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("grant without a service key: " + reference);
    return {reference.substr(0, colon), reference.substr(colon + 1)};
  }

  // Expands a permission, set or default set into its permissions, in order.
  void expand(const std::string& key, const std::string& id, std::vector<std::pair<std::string, json>>& out,
              int depth = 0) const {
    if (depth > 16) throw std::runtime_error("permission sets nest too deep at " + key + ":" + id);
    const json& m = manifest(key);
    auto members = [&](const json& list) {
      for (const auto& member : list) {
        std::string name = member.get<std::string>();
        if (name.find(':') != std::string::npos) {
          auto [other_key, other_id] = split(name);
          expand(other_key, other_id, out, depth + 1);
        } else {
          expand(key, name, out, depth + 1);
        }
      }
    };
    if (id == "default") return members(m.at("default").at("permissions"));
    for (const auto& set : m.value("sets", json::array())) {
      if (set.at("identifier") == id) return members(set.at("permissions"));
    }
    for (const auto& permission : m.value("permissions", json::array())) {
      if (permission.at("identifier") == id) {
        out.emplace_back(key, permission);
        return;
      }
    }
    throw std::runtime_error("unknown permission " + key + ":" + id);
  }
};

std::string command_key(const std::string& service_key, const std::string& command) {
  std::string service = service_key.rfind("core:", 0) == 0 ? service_key.substr(5) : service_key;
  return "plugin:" + service + "|" + command;
}

void emit_manifest(std::ostream& out, const std::string& key, const json& m) {
  out << "  {\n    PermissionManifest m;\n    m.default_set = " << strings(m.at("default").at("permissions")) << ";\n";
  for (const auto& p : m.value("permissions", json::array())) {
    json commands = p.value("commands", json::object());
    out << "    m.permissions.push_back(Permission{" << quoted(p.at("identifier")) << ", "
        << strings(commands.value("allow", json::array())) << ", " << strings(commands.value("deny", json::array()))
        << ", ";
    if (p.contains("scope")) {
      out << scope_code(p["scope"].value("allow", json::array()), p["scope"].value("deny", json::array()));
    } else {
      out << "std::nullopt";
    }
    out << "});\n";
  }
  for (const auto& s : m.value("sets", json::array())) {
    out << "    m.sets.push_back(PermissionSet{" << quoted(s.at("identifier")) << ", " << strings(s.at("permissions"))
        << "});\n";
  }
  out << "    tables.manifests.emplace(" << quoted(key) << ", std::move(m));\n  }\n";
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 4) {
    std::cerr << "usage: gen_acl <capability.json> <permissions dir> <out.cpp> [NAME=VALUE ...]\n";
    return 2;
  }
  auto settings = generator::read_settings(argc, argv, 4);
  json capability = json::parse(substitute(read_file(argv[1]), settings));
  Resolver resolver;
  std::vector<std::filesystem::path> files;
  for (const auto& file : std::filesystem::directory_iterator(argv[2])) {
    if (file.path().extension() == ".json") files.push_back(file.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    json m = json::parse(read_file(file));
    resolver.manifests[m.at("key").get<std::string>()] = m;
  }

  // The execution contexts of the capability: local, then one per remote URL.
  std::vector<std::string> contexts;
  if (capability.value("local", true)) contexts.push_back("ExecutionContext{true, \"\"}");
  for (const auto& url : capability.value("remote", json::object()).value("urls", json::array())) {
    contexts.push_back("ExecutionContext{false, " + quoted(url.get<std::string>()) + "}");
  }
  std::string windows = strings(capability.value("windows", json::array()));
  std::string webviews = strings(capability.value("webviews", json::array()));

  std::ostringstream body;
  std::uint64_t next_scope = 1;
  for (const auto& grant : capability.at("permissions")) {
    bool extended = grant.is_object();
    std::string reference = extended ? grant.at("identifier").get<std::string>() : grant.get<std::string>();
    json extra_allow = extended ? grant.value("allow", json::array()) : json::array();
    json extra_deny = extended ? grant.value("deny", json::array()) : json::array();
    auto [key, id] = Resolver::split(reference);
    std::vector<std::pair<std::string, json>> permissions;
    resolver.expand(key, id, permissions);
    for (const auto& [service_key, permission] : permissions) {
      json commands = permission.value("commands", json::object());
      json allow = permission.value("scope", json::object()).value("allow", json::array());
      json deny = permission.value("scope", json::object()).value("deny", json::array());
      allow.insert(allow.end(), extra_allow.begin(), extra_allow.end());
      deny.insert(deny.end(), extra_deny.begin(), extra_deny.end());
      bool scoped = !allow.empty() || !deny.empty();
      for (const char* table : {"allowed", "denied"}) {
        for (const auto& command : commands.value(table == std::string("allowed") ? "allow" : "deny", json::array())) {
          std::string scope_id = "std::nullopt";
          if (scoped) {
            scope_id = std::to_string(next_scope);
            body << "  tables.command_scopes.emplace(" << next_scope++ << ", " << scope_code(allow, deny) << ");\n";
          }
          for (const std::string& context : contexts) {
            body << "  tables." << table << "[" << quoted(command_key(service_key, command))
                 << "].push_back(CommandEntry{" << context << ", " << windows << ", " << webviews << ", " << scope_id
                 << "});\n";
          }
        }
      }
    }
  }
  for (const auto& [key, m] : resolver.manifests) emit_manifest(body, key, m);

  std::ostringstream out;
  out << "// Generated by gen_acl from native/config. Do not edit.\n"
      << "#include \"context/access_tables.h\"\n\n"
      << "namespace veltrano::context {\n\n"
      << "AccessTables generated_access_tables() {\n  AccessTables tables;\n"
      << "  tables.app_commands_checked = " << (capability.value("checkAppCommands", false) ? "true" : "false") << ";\n"
      << body.str() << "  return tables;\n}\n\n}  // namespace veltrano::context\n";

  generator::write_if_changed(argv[3], out.str());
  return 0;
} catch (const std::exception& error) {
  std::cerr << "gen_acl: " << error.what() << "\n";
  return 1;
}
