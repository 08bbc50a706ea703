#pragma once

#include <cstddef>

#include "context/access_authority.h"
#include "context/app_config.h"
#include "context/asset_table.h"

namespace veltrano::context {

struct WindowIcon {
  const unsigned char* rgba;
  int width;
  int height;
  std::size_t byte_length() const { return static_cast<std::size_t>(width) * height * 4; }
};

// Everything the shell needs to know about this application; built once at
// start-up and never changed afterwards.
struct AppContext {
  AppConfig config;
  PackageInfo package;
  AssetTable assets;
  WindowIcon default_window_icon;
  AccessAuthority access;  // the capability tables, consulted on every service call
};

// Builds the context around the embedded asset table. Throws
// std::runtime_error when a fixed value cannot be parsed.
AppContext build_app_context(AssetTable assets);

// True for an absolute http(s) URL with a host and, if any, a valid port.
bool is_valid_dev_url(const std::string& url);

}  // namespace veltrano::context
