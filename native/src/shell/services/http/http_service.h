#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "shell/build_settings.h"
#include "shell/net/cookie_jar.h"
#include "shell/net/curl_setup.h"
#include "shell/service.h"
#include "shell/services/http/http_transfer.h"

namespace veltrano::shell {

struct HttpOptions {
  std::string extra_ca_file = EXTRA_CA_FILE;
};

// The page's HTTP requests: "fetch" describes one (and checks its URL
// against the call's scope), "fetch_send" runs it on a worker and answers
// the response head, "fetch_read_body" hands out the body piece by piece,
// "fetch_cancel" and "fetch_cancel_body" stop it. One id names a request
// from fetch to the end of its body.
class HttpService final : public Service {
 public:
  explicit HttpService(HttpOptions options = {}) : options_(std::move(options)) {}

  std::string_view key() const override { return "http"; }
  void handle(const ServiceCall& call, const Responder& responder) override;

 protected:
  void on_attach(ShellRuntime& runtime) override;

 private:
  void fetch(const ServiceCall& call, const Responder& responder);
  void send(std::uint64_t rid, const Responder& responder);
  std::shared_ptr<HttpTransfer> transfer(std::uint64_t rid);

  HttpOptions options_;
  std::shared_ptr<const TrustStore> trust_;
  std::shared_ptr<CookieJar> jar_;
  std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, std::unique_ptr<HttpRequest>> described_;
  std::map<std::uint64_t, std::shared_ptr<HttpTransfer>> running_;
};

// The name of the cookie file in the cache directory.
inline constexpr const char* COOKIE_FILE_NAME = ".cookies";

}  // namespace veltrano::shell
