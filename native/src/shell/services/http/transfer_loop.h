#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "shell/net/curl_setup.h"
#include "shell/page_notices.h"
#include "shell/services/http/http_transfer.h"

namespace veltrano::shell {

// Runs every transfer of the HTTP service on one thread of its own, over a
// libcurl multi handle, so that slow or stalled responses hold none of the
// shell's shared workers and stopping ends them all at once. libcurl's
// global set-up, the trust store and the cookie jar are made on that thread
// when it starts, not before the window exists. Made once libcurl is loaded
// (load_libcurl).
class TransferLoop {
 public:
  // `on_tick` runs on the loop's thread after every wait, at least every
  // LOOP_POLL_MS.
  // A cookie file that cannot be taken goes to `report_cookie_file`.
  TransferLoop(std::string extra_ca_file, std::filesystem::path cookie_file, TransferLimits limits,
               std::function<void()> on_tick = {}, LocalFileReport report_cookie_file = {});
  // Cancels every transfer (their callers get "the request was cancelled")
  // and waits for the thread.
  ~TransferLoop();
  TransferLoop(const TransferLoop&) = delete;
  TransferLoop& operator=(const TransferLoop&) = delete;

  void start(std::shared_ptr<HttpTransfer> transfer);
  // Makes the loop look at its transfers again; any thread.
  void wake();
  // Transfers started and not yet ended.
  std::size_t in_flight() const { return in_flight_; }

 private:
  void run();

  const std::string extra_ca_file_;
  const std::filesystem::path cookie_file_;
  const TransferLimits limits_;
  const std::function<void()> on_tick_;
  const LocalFileReport report_cookie_file_;
  std::mutex mutex_;
  CURLM* multi_ = nullptr;  // while the thread runs; wake() reaches it under the lock
  std::deque<std::shared_ptr<HttpTransfer>> arriving_;
  bool stopping_ = false;
  std::atomic<std::size_t> in_flight_{0};
  std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace veltrano::shell
