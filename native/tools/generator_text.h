#pragma once

// Text helpers shared by the build-time generators: reading inputs, build
// settings given as NAME=VALUE and substituted for ${NAME}, writing output
// only when it changed (so the build does not recompile what is the same).
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace generator {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << input.rdbuf();
  return text.str();
}

inline std::map<std::string, std::string> read_settings(int argc, char** argv, int first) {
  std::map<std::string, std::string> settings;
  for (int i = first; i < argc; ++i) {
    std::string pair = argv[i];
    auto equals = pair.find('=');
    if (equals == std::string::npos) throw std::runtime_error("setting without '=': " + pair);
    settings[pair.substr(0, equals)] = pair.substr(equals + 1);
  }
  return settings;
}

inline std::string substitute(std::string text, const std::map<std::string, std::string>& settings) {
  for (const auto& [name, value] : settings) {
    std::string marker = "${" + name + "}";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
      text.replace(at, marker.size(), value);
    }
  }
  if (auto at = text.find("${"); at != std::string::npos) {
    throw std::runtime_error("build setting not given: " + text.substr(at, text.find('}', at) - at + 1));
  }
  return text;
}

inline void write_if_changed(const std::filesystem::path& target, const std::string& text) {
  if (std::filesystem::exists(target) && read_file(target) == text) return;
  std::ofstream output(target, std::ios::binary);
  output << text;
}

}  // namespace generator
