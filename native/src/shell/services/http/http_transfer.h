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

// One request and its response, driven by the transfer loop's thread with
// libcurl. The head (status, headers, final URL) is handed over as soon as
// it is known; the body follows piece by piece through body(). While the
// body holds as much as it may, the transfer pauses until the reader has
// taken a piece.
class HttpTransfer {
 public:
  using HeadCallback = std::function<void(Result<nlohmann::json> head)>;

  // `wake` asks the loop to look at this transfer again (a cancel, a read
  // that made room); any thread may call it.
  HttpTransfer(HttpRequest request, HeadCallback on_head, std::function<void()> wake);
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // On the loop's thread: the easy handle, set up to be added to the loop.
  CURL* prepare(const TrustStore& trust, CookieJar& jar, const TransferLimits& limits);
  // On the loop's thread: goes on if it paused for the reader and the
  // reader has made room.
  void resume_if_read();
  // On the loop's thread, once: the end, with libcurl's result. Calls the
  // head callback unless the head was already handed over, and lets go of
  // the libcurl handle.
  void complete(CURLcode code);

  BodyStream& body() { return body_; }
  // Whether the page has been handed the head (and so holds the body); any thread.
  bool head_delivered() const { return head_delivered_; }
  bool waiting_for_reader() const { return paused_; }
  bool cancelled() const { return cancelled_; }
  // Stops the transfer at whatever stage it is in; any thread.
  void cancel();

 private:
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  void deliver_head();
  // Where a redirect answer points, resolved against the current address.
  std::optional<std::string> redirect_target(long status) const;

  HttpRequest request_;
  HeadCallback on_head_;
  std::function<void()> wake_;
  CurlEasy handle_;
  CurlSlist header_list_;
  char error_text_[CURL_ERROR_SIZE] = {};
  std::atomic<bool> head_delivered_{false};
  std::string status_text_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::optional<Error> refusal_;  // a redirect the scope does not admit
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> paused_{false};
  BodyStream body_;
};

// The reason phrase of a status code, as HTTP/2 sends none.
std::string canonical_reason(long status);

}  // namespace veltrano::shell
