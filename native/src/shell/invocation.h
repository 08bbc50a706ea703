#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace veltrano::shell {

// Where a page command came from: the window's label and the address of the
// page that called it.
struct CallOrigin {
  std::string window_label;
  std::string page_url;
};

// The arguments of a command: a JSON value (the page sends an object) or a
// raw byte payload.
struct InvokeArgs {
  nlohmann::json json = nlohmann::json::object();
  bool is_bytes = false;
  std::vector<std::uint8_t> bytes;
};

struct Invocation {
  std::string command;
  InvokeArgs args;
  CallOrigin origin;
};

}  // namespace veltrano::shell
