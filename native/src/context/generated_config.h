#pragma once

#include <string>

#include "context/app_config.h"

namespace veltrano::context {

// Package information as written in the configuration; the version is parsed
// when the context is built.
struct PackageText {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string short_name;
};

constexpr int DEFAULT_ICON_SIZE = 32;

// Defined by the code that gen_context writes into the build tree.
AppConfig generated_app_config();
PackageText generated_package_info();
extern const unsigned char kDefaultWindowIconRgba[DEFAULT_ICON_SIZE * DEFAULT_ICON_SIZE * 4];

}  // namespace veltrano::context
