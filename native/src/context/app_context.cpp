/*
 * Assembles the application's context from the generated configuration, package information and
 * access tables, plus the asset table passed in. The development URL, the package version and the
 * access patterns are checked on the way, and a bad one throws before any context exists.
 */
#include "context/app_context.h"

#include <stdexcept>

#include "context/generated_config.h"

namespace veltrano::context {

bool is_valid_dev_url(const std::string& url) {
  for (const char* scheme : {"http://", "https://"}) {
    if (url.rfind(scheme, 0) != 0) continue;
    std::string rest = url.substr(std::string(scheme).size());
    std::string authority = rest.substr(0, rest.find('/'));
    if (authority.empty() || authority.front() == ':') return false;
    auto colon = authority.rfind(':');
    if (colon == std::string::npos) return true;
    std::string port = authority.substr(colon + 1);
    // At most five digits reach std::stoi, so it cannot overflow; 99999 is then refused by the
    // range check.
    if (port.empty() || port.size() > 5) return false;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
    }
    return std::stoi(port) <= 65535;
  }
  return false;
}

AppContext build_app_context(AssetTable assets) {
  AppConfig config = generated_app_config();
  if (!is_valid_dev_url(config.build.dev_url)) {
    throw std::runtime_error("invalid development URL: " + config.build.dev_url);
  }

  PackageText text = generated_package_info();
  auto version = parse_semver(text.version);
  if (!version) throw std::runtime_error("invalid package version: " + text.version);
  PackageInfo package{text.name, *version, text.authors, text.description, text.short_name};

  AccessAuthority access(generated_access_tables());

  assets.setup();
  // Moving the authority keeps its compiled entries valid, because a moved std::map hands over its
  // nodes without relocating them.
  return AppContext{std::move(config), std::move(package), assets,
                    WindowIcon{kDefaultWindowIconRgba, DEFAULT_ICON_SIZE, DEFAULT_ICON_SIZE}, std::move(access)};
}

}  // namespace veltrano::context
