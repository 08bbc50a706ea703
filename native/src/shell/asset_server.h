#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/asset_table.h"
#include "shell/task_pool.h"

namespace veltrano::shell {

struct AssetResponse {
  std::string key;  // the table key that answered
  std::string content_type;
  context::AssetBody body;
  bool fell_back_to_start_page = false;
};

// "%2F" and the like become bytes; a malformed escape stays as written.
std::string percent_decode(std::string_view text);

// The keys tried for a request path, in order.
std::vector<std::string> candidate_keys(std::string_view request_path);

// Content type from the leading bytes when recognisable, else from the name.
std::string content_type_for(std::string_view key, std::span<const unsigned char> bytes);

// Answers a page request from the table; nullopt only when even the start
// page is missing.
std::optional<AssetResponse> serve_asset(const context::AssetTable& assets, std::string_view request_path);

// Decodes the page's requests on workers of its own, so that the services'
// slow commands (transfers, downloads) never hold up a page load.
class AssetServer {
 public:
  using Done = std::function<void(std::optional<AssetResponse>)>;

  explicit AssetServer(const context::AssetTable& assets, std::size_t workers = WORKERS);

  // `done` runs on one of the server's workers.
  void serve(std::string request_path, Done done);

  // The start page, decoded on a worker from construction, when the request
  // asks for it and it is ready: the window's first document is answered from
  // memory, with no decode in its way. Once only; later requests decode.
  std::optional<AssetResponse> take_start_document(std::string_view request_path);

  // Decoding runs at hundreds of MB/s; two workers keep one large script
  // from delaying the small files requested beside it.
  static constexpr std::size_t WORKERS = 2;

 private:
  const context::AssetTable& assets_;
  std::atomic<std::size_t> in_flight_{0};
  std::mutex start_document_mutex_;
  std::optional<AssetResponse> start_document_;
  TaskPool workers_;  // last: its workers end before the members they use
};

}  // namespace veltrano::shell
