#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_table.h"

namespace veltrano::shell {

struct AssetResponse {
  std::string key;  // the table key that answered
  std::string content_type;
  std::vector<unsigned char> body;
  bool fell_back_to_start_page = false;
};

// "%2F" and the like become bytes; a malformed escape stays as written.
std::string percent_decode(std::string_view text);

// The keys tried for a request path, in order.
std::vector<std::string> candidate_keys(std::string_view request_path);

// Content type from the leading bytes when recognisable, else from the name.
std::string content_type_for(std::string_view key, const std::vector<unsigned char>& bytes);

// Answers a page request from the table; nullopt only when even the start
// page is missing.
std::optional<AssetResponse> serve_asset(const context::AssetTable& assets, std::string_view request_path);

}  // namespace veltrano::shell
