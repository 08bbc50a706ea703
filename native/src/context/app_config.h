#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrano::context {

struct WindowConfig {
  std::string label;
  std::string url;  // page of the asset table the window opens on
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  bool center = false;
  bool decorations = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool visible = true;
  bool shadow = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool transparent = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool link_previews = true;
  std::string additional_browser_args;
};

struct SecurityConfig {
  std::optional<std::string> csp;
  bool freeze_prototype = false;
  bool dangerous_disable_asset_csp_modification = false;
  bool asset_protocol_enabled = false;
};

struct BuildConfig {
  std::string dev_url;
  std::string frontend_dist;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  bool macos_private_api = false;
  bool with_global_api = false;
  BuildConfig build;
  std::vector<std::string> bundle_icons;
  std::map<std::string, nlohmann::json> plugins;  // service settings by service key
};

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // dot-separated identifiers, without the "-"
  std::string build;        // build metadata, without the "+"; no precedence
  // MAJOR.MINOR.PATCH[-pre-release], without the build metadata.
  std::string to_string() const;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;  // short package name
};

// Strict "MAJOR.MINOR.PATCH[-pre][+build]" as Semantic Versioning 2.0.0
// writes it; nullopt when the text is not one.
std::optional<SemVer> parse_semver(const std::string& text);

}  // namespace veltrano::context
