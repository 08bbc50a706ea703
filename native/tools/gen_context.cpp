// Build-time generator of the application context's construction code.
//
//   gen_context <app.json> <package.json> <icon 32x32.png> <out .cpp>
//               [NAME=VALUE ...]   build settings substituted for ${NAME}
//
// APP_VERSION, when given and not empty, takes the place of both files'
// version (a test release of another version from the same sources);
// otherwise the two files must give the same version. The program keeps that
// text in its section ".veltrano_version" too, which stripping leaves.
//
// The configuration is turned into plain C++ that builds the values: no
// configuration file is read when the application runs.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "generator_text.h"

using generator::read_file;
using generator::substitute;
using nlohmann::json;

namespace {

constexpr int ICON_SIZE = 32;
constexpr const char* VERSION_SECTION = ".veltrano_version";

std::string quoted(const std::string& text) { return json(text).dump(); }

// A JSON value as an nlohmann construction expression.
std::string json_code(const json& value) {
  switch (value.type()) {
    case json::value_t::object: {
      std::string code = "nlohmann::json::object({";
      for (const auto& [key, item] : value.items()) code += "{" + quoted(key) + ", " + json_code(item) + "}, ";
      return code + "})";
    }
    case json::value_t::array: {
      std::string code = "nlohmann::json::array({";
      for (const auto& item : value) code += json_code(item) + ", ";
      return code + "})";
    }
    case json::value_t::string: return "nlohmann::json(std::string(" + quoted(value.get<std::string>()) + "))";
    case json::value_t::null: return "nlohmann::json(nullptr)";
    default: return "nlohmann::json(" + value.dump() + ")";
  }
}

std::string boolean(const json& object, const char* key, bool fallback) {
  return object.value(key, fallback) ? "true" : "false";
}

std::string optional_number(const json& object, const char* key) {
  if (!object.contains(key) || object[key].is_null()) return "std::nullopt";
  return std::to_string(object[key].get<double>());
}

void emit_window(std::ostream& out, const json& window) {
  out << "  {\n    WindowConfig window;\n"
      << "    window.label = " << quoted(window.at("label")) << ";\n"
      << "    window.url = " << quoted(window.value("url", "index.html")) << ";\n"
      << "    window.title = " << quoted(window.value("title", "")) << ";\n"
      << "    window.width = " << window.value("width", 800.0) << ";\n"
      << "    window.height = " << window.value("height", 600.0) << ";\n"
      << "    window.min_width = " << optional_number(window, "minWidth") << ";\n"
      << "    window.min_height = " << optional_number(window, "minHeight") << ";\n"
      << "    window.max_width = " << optional_number(window, "maxWidth") << ";\n"
      << "    window.max_height = " << optional_number(window, "maxHeight") << ";\n";
  const std::pair<const char*, const char*> flags[] = {{"center", "center"},
                                                       {"decorations", "decorations"},
                                                       {"resizable", "resizable"},
                                                       {"maximizable", "maximizable"},
                                                       {"minimizable", "minimizable"},
                                                       {"closable", "closable"},
                                                       {"focus", "focus"},
                                                       {"visible", "visible"},
                                                       {"shadow", "shadow"},
                                                       {"fullscreen", "fullscreen"},
                                                       {"maximized", "maximized"},
                                                       {"alwaysOnTop", "always_on_top"},
                                                       {"alwaysOnBottom", "always_on_bottom"},
                                                       {"visibleOnAllWorkspaces", "visible_on_all_workspaces"},
                                                       {"contentProtected", "content_protected"},
                                                       {"skipTaskbar", "skip_taskbar"},
                                                       {"transparent", "transparent"},
                                                       {"dragDropEnabled", "drag_drop_enabled"},
                                                       {"zoomHotkeysEnabled", "zoom_hotkeys_enabled"},
                                                       {"linkPreviews", "link_previews"}};
  for (const auto& [key, member] : flags) {
    if (window.contains(key)) out << "    window." << member << " = " << boolean(window, key, false) << ";\n";
  }
  out << "    window.additional_browser_args = " << quoted(window.value("additionalBrowserArgs", "")) << ";\n"
      << "    config.windows.push_back(std::move(window));\n  }\n";
}

std::string icon_bytes(const std::string& path) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (!pixbuf) throw std::runtime_error("cannot decode " + path + ": " + error->message);
  if (gdk_pixbuf_get_width(pixbuf) != ICON_SIZE || gdk_pixbuf_get_height(pixbuf) != ICON_SIZE ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || !gdk_pixbuf_get_has_alpha(pixbuf)) {
    throw std::runtime_error(path + " must be a 32 x 32 RGBA image");
  }
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  std::ostringstream out;
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE * 4; ++x) out << static_cast<int>(pixels[y * stride + x]) << ",";
    out << "\n";
  }
  g_object_unref(pixbuf);
  return out.str();
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 5) {
    std::cerr << "usage: gen_context <app.json> <package.json> <32x32.png> <out.cpp> [NAME=VALUE ...]\n";
    return 2;
  }
  auto settings = generator::read_settings(argc, argv, 5);
  json app = json::parse(substitute(read_file(argv[1]), settings));
  json package = json::parse(read_file(argv[2]));
  if (auto version = settings.find("APP_VERSION"); version != settings.end() && !version->second.empty()) {
    app["version"] = package["version"] = version->second;
  }
  if (app.at("version") != package.at("version")) {
    throw std::runtime_error("app.json's version " + app.at("version").dump() + " and package.json's " +
                             package.at("version").dump() + " differ");
  }
  const std::string version = app.at("version");

  std::ostringstream out;
  out << "// Generated by gen_context from native/config. Do not edit.\n"
      << "#include \"context/generated_config.h\"\n\n"
      << "namespace veltrano::context {\n\n"
      << "// The version the program reports, also in a section of its own, where\n"
      << "// the release command reads it from the built program.\n"
      << "[[gnu::used, gnu::section(\"" << VERSION_SECTION << "\")]] const char kVersionText[] = " << quoted(version)
      << ";\n\n"
      << "AppConfig generated_app_config() {\n  AppConfig config;\n"
      << "  config.product_name = " << quoted(app.at("productName")) << ";\n"
      << "  config.version = kVersionText;\n"
      << "  config.identifier = " << quoted(app.at("identifier")) << ";\n";
  for (const auto& window : app.at("app").at("windows")) emit_window(out, window);
  const json& security = app.at("app").at("security");
  out << "  config.security.csp = "
      << (security.value("csp", json()).is_null() ? std::string("std::nullopt") : quoted(security.at("csp"))) << ";\n"
      << "  config.security.freeze_prototype = " << boolean(security, "freezePrototype", false) << ";\n"
      << "  config.security.dangerous_disable_asset_csp_modification = "
      << boolean(security, "dangerousDisableAssetCspModification", false) << ";\n"
      << "  config.security.asset_protocol_enabled = "
      << (security.value("assetProtocol", json::object()).value("enable", false) ? "true" : "false") << ";\n"
      << "  config.macos_private_api = " << boolean(app.at("app"), "macOSPrivateApi", false) << ";\n"
      << "  config.with_global_api = " << boolean(app.at("app"), "withGlobalApi", false) << ";\n"
      << "  config.build.dev_url = " << quoted(app.at("build").at("devUrl")) << ";\n"
      << "  config.build.frontend_dist = " << quoted(app.at("build").at("frontendDist")) << ";\n";
  for (const auto& icon : app.at("bundle").at("icon"))
    out << "  config.bundle_icons.push_back(" << quoted(icon) << ");\n";
  const json plugins = app.value("plugins", json::object());
  for (const auto& [key, value] : plugins.items()) {
    out << "  config.plugins.emplace(" << quoted(key) << ", " << json_code(value) << ");\n";
  }
  out << "  return config;\n}\n\n"
      << "PackageText generated_package_info() {\n"
      << "  return PackageText{" << quoted(package.at("name")) << ", kVersionText, " << quoted(package.at("authors"))
      << ", " << quoted(package.at("description")) << ", " << quoted(package.at("shortName")) << "};\n}\n\n"
      << "const unsigned char kDefaultWindowIconRgba[" << ICON_SIZE * ICON_SIZE * 4 << "] = {\n"
      << icon_bytes(argv[3]) << "};\n\n}  // namespace veltrano::context\n";

  std::string text = out.str();
  generator::write_if_changed(argv[4], text);
  return 0;
} catch (const std::exception& error) {
  std::cerr << "gen_context: " << error.what() << "\n";
  return 1;
}
