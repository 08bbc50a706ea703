#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace veltrano::shell {

// Where a page command came from: the window's label, the address of the
// page it shows, and whether the call came from that page's top-level frame
// (a frame inside the page, of whatever origin, is not the page).
struct CallOrigin {
  std::string window_label;
  std::string page_url;
  bool top_frame = false;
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
