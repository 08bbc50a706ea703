#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/build_settings.h"
#include "shell/net/curl_setup.h"
#include "shell/service.h"
#include "shell/services/http/http_transfer.h"
#include "shell/services/http/transfer_loop.h"

namespace veltrano::shell {

struct HttpOptions {
  std::string extra_ca_file = EXTRA_CA_FILE;
  TransferLimits limits{};
};

// The page's HTTP requests: "fetch" describes one (and checks its URL
// against the call's scope), "fetch_send" runs it on the service's transfer
// loop and answers the response head, "fetch_read_body" hands out the body
// piece by piece, "fetch_cancel" and "fetch_cancel_body" stop it. One id
// names a request from fetch to the end of its body. libcurl is loaded by
// the first fetch (which parses its URL) and set up when the first request is
// sent; a failure to load it is that command's error.
class HttpService final : public Service {
 public:
  explicit HttpService(HttpOptions options = {}) : options_(std::move(options)) {}

  std::string_view key() const override { return "http"; }
  void handle(const ServiceCall& call, const Responder& responder) override;
  std::vector<std::string_view> commands() const override {
    return {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"};
  }

  // What the body of `rid` holds unread, and whether its transfer is
  // waiting for the page to read; nullopt once the service has let go of it.
  struct BodyHold {
    std::size_t buffered_bytes = 0;
    bool waiting_for_reader = false;
  };
  std::optional<BodyHold> body_hold(std::uint64_t rid);
  // Transfers sent and not yet ended.
  std::size_t transfers_in_flight();

 protected:
  void on_attach(ShellRuntime& runtime) override;

 private:
  void fetch(const ServiceCall& call, const Responder& responder);
  void send(std::uint64_t rid, const Responder& responder);
  std::shared_ptr<HttpTransfer> transfer(std::uint64_t rid);
  // Cancels and forgets every body the page has held unread past the limit.
  void release_unread_bodies();
  // The loop, started on first use; under mutex_.
  TransferLoop& loop();

  HttpOptions options_;
  std::filesystem::path cookie_file_;
  std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, std::unique_ptr<HttpRequest>> described_;
  std::map<std::uint64_t, std::shared_ptr<HttpTransfer>> running_;
  // Last, so it goes first: ending its transfers calls back into the above.
  std::unique_ptr<TransferLoop> loop_;
};

// The name of the cookie file in the cache directory.
inline constexpr const char* COOKIE_FILE_NAME = ".cookies";

}  // namespace veltrano::shell
