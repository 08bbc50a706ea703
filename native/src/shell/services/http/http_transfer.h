#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/net/cookie_jar.h"
#include "shell/net/curl_setup.h"
#include "shell/service.h"
#include "shell/services/http/body_stream.h"

namespace veltrano::shell {

// A request the page has described and the scope check has admitted.
struct HttpRequest {
  std::string method;
  std::string shown_url;  // as the page wrote it
  CurlUrl url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  CallScopes scopes;  // redirects are checked against them too
};

// One request and its response, run to the end of the body on a worker
// thread with libcurl. The head (status, headers, final URL) is handed over
// as soon as it is known; the body follows piece by piece through body().
class HttpTransfer {
 public:
  using HeadCallback = std::function<void(Result<nlohmann::json> head)>;

  HttpTransfer(HttpRequest request, std::shared_ptr<const TrustStore> trust, std::shared_ptr<CookieJar> jar);

  // Blocks until the transfer ends; calls `on_head` exactly once.
  void run(const HeadCallback& on_head);

  BodyStream& body() { return body_; }
  // Stops the transfer at whatever stage it is in.
  void cancel();

 private:
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  void deliver_head();
  // Where a redirect answer points, resolved against the current address.
  std::optional<std::string> redirect_target(long status) const;

  HttpRequest request_;
  std::shared_ptr<const TrustStore> trust_;
  std::shared_ptr<CookieJar> jar_;
  CURL* handle_ = nullptr;
  const HeadCallback* on_head_ = nullptr;
  bool head_delivered_ = false;
  std::string status_text_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string refusal_;  // a redirect the scope does not admit
  std::atomic<bool> cancelled_{false};
  BodyStream body_;
};

// The reason phrase of a status code, as HTTP/2 sends none.
std::string canonical_reason(long status);

}  // namespace veltrano::shell
