/*
 * Carries one request through libcurl. prepare() builds the easy handle and points its callbacks
 * at this object; on_header() gathers a response block and decides at its blank line whether it is
 * interim, a redirect to check or the head to deliver; on_body() then fills the body stream or
 * pauses. complete() settles the outcome, makes sure the head callback has been called, and
 * finishes the body. cancel() may come from another thread and mainly sets a flag, which the
 * callbacks and the loop look at.
 */
#include "shell/services/http/http_transfer.h"

#include <strings.h>

#include <map>

#include "shell/services/http/url_scope.h"

namespace veltrano::shell {
namespace {

std::string trim(std::string_view text) {
  auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return "";
  auto end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace

std::string canonical_reason(long status) {
  static const std::map<long, const char*> reasons = {{200, "OK"},
                                                      {201, "Created"},
                                                      {202, "Accepted"},
                                                      {204, "No Content"},
                                                      {206, "Partial Content"},
                                                      {301, "Moved Permanently"},
                                                      {302, "Found"},
                                                      {303, "See Other"},
                                                      {304, "Not Modified"},
                                                      {307, "Temporary Redirect"},
                                                      {308, "Permanent Redirect"},
                                                      {400, "Bad Request"},
                                                      {401, "Unauthorized"},
                                                      {403, "Forbidden"},
                                                      {404, "Not Found"},
                                                      {405, "Method Not Allowed"},
                                                      {409, "Conflict"},
                                                      {410, "Gone"},
                                                      {422, "Unprocessable Entity"},
                                                      {429, "Too Many Requests"},
                                                      {500, "Internal Server Error"},
                                                      {502, "Bad Gateway"},
                                                      {503, "Service Unavailable"},
                                                      {504, "Gateway Timeout"}};
  auto found = reasons.find(status);
  return found == reasons.end() ? "" : found->second;
}

// wake_ is declared before body_, so it takes its copy before `wake` is moved into the body.
// Swapping the two members would leave wake_ with a moved-from function.
HttpTransfer::HttpTransfer(HttpRequest request, HeadCallback on_head, std::function<void()> wake)
    : request_(std::move(request)), on_head_(std::move(on_head)), wake_(wake), body_(std::move(wake)) {}

// The flag is set before the loop is woken, so the loop finds it when it looks. The transfer
// itself ends later, in complete() on the loop's thread.
void HttpTransfer::cancel() {
  cancelled_ = true;
  body_.cancel();
  wake_();
}

// libcurl passes one header line per call, the blank one included, and treats a return value other
// than the line's size as a failure that aborts the transfer.
std::size_t HttpTransfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<HttpTransfer*>(self);
  std::string_view line(data, size * count);
  if (transfer->cancelled_) return 0;
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response block (after an interim answer or a redirect).
    transfer->headers_.clear();
    // The reason phrase follows the second space: in "HTTP/1.1 404 Not Found" the spaces are at 8
    // and 12, which leaves "Not Found". "HTTP/2 200" has no second space and so no phrase.
    auto first = line.find(' ');
    auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    transfer->status_text_ = second == std::string_view::npos ? "" : trim(line.substr(second + 1));
    return line.size();
  }
  if (trim(line).empty()) {
    long status = 0;
    libcurl().curl_easy_getinfo(transfer->handle_.get(), CURLINFO_RESPONSE_CODE, &status);
    // An interim answer such as 103 is not the head; the final block is still to come.
    if (status < 200) return line.size();
    if (auto redirect = transfer->redirect_target(status)) {
      // The next address must pass the same scope before it is asked.
      auto next = parse_curl_url(*redirect);
      // An address that does not parse is refused like one out of scope. Returning 0 aborts the
      // transfer, and complete() reports refusal_ instead of libcurl's write error.
      if (!next || !check_url_scope(transfer->request_.scopes, url_parts(next->get()), *redirect)) {
        transfer->refusal_ = Error{"scope", scope_refusal(*redirect)};
        return 0;
      }
      // No head for an admitted redirect: libcurl follows it, and the next status line clears the
      // headers gathered so far.
      return line.size();
    }
    transfer->deliver_head();
    return line.size();
  }
  // Splits at the first colon, so "ETag: a:b" keeps "a:b" as its value.
  auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    transfer->headers_.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return line.size();
}

// A 304 is not a redirect, and a 3xx without a Location header gives nullopt too; both are then
// delivered to the page as ordinary answers.
std::optional<std::string> HttpTransfer::redirect_target(long status) const {
  if (status < 300 || status >= 400 || status == 304) return std::nullopt;
  for (const auto& [name, value] : headers_) {
    if (strcasecmp(name.c_str(), "location") != 0) continue;
    char* effective = nullptr;
    libcurl().curl_easy_getinfo(handle_.get(), CURLINFO_EFFECTIVE_URL, &effective);
    CurlUrl resolved(libcurl().curl_url());
    libcurl().curl_url_set(resolved.get(), CURLUPART_URL, effective ? effective : "", 0);
    // Setting a URL on a handle that already holds one resolves it: "c" against the path /a/b
    // gives /a/c. If that fails, the raw value goes back for on_header() to parse and check.
    if (libcurl().curl_url_set(resolved.get(), CURLUPART_URL, value.c_str(), 0) != CURLUE_OK) return value;
    return url_text(resolved.get());
  }
  return std::nullopt;
}

void HttpTransfer::deliver_head() {
  if (head_delivered_) return;
  // Comes before the flag, because release_unread_bodies() consults the body's unread time as soon
  // as head_delivered_ is true.
  body_.touch();
  head_delivered_ = true;
  long status = 0;
  char* effective = nullptr;
  libcurl().curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
  libcurl().curl_easy_getinfo(handle_.get(), CURLINFO_EFFECTIVE_URL, &effective);
  nlohmann::json headers = nlohmann::json::array();
  // A list of pairs rather than an object, so repeated names such as Set-Cookie all survive, in
  // order.
  for (const auto& [name, value] : headers_) headers.push_back({name, value});
  std::string text = status_text_.empty() ? canonical_reason(status) : status_text_;
  on_head_(nlohmann::json{
      {"status", status}, {"statusText", text}, {"url", effective ? effective : ""}, {"headers", headers}});
}

std::size_t HttpTransfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<HttpTransfer*>(self);
  if (transfer->cancelled_) return 0;
  transfer->deliver_head();
  // libcurl keeps this piece and offers it again once resumed.
  if (!transfer->body_.has_room()) {
    transfer->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  transfer->body_.push(std::string_view(data, size * count));
  return size * count;
}

// A non-zero return makes libcurl abort. It also calls this while no data moves, when neither of
// the other callbacks would notice a cancel.
int HttpTransfer::on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<HttpTransfer*>(self)->cancelled_ ? 1 : 0;
}

void HttpTransfer::resume_if_read() {
  if (!paused_ || !body_.has_room()) return;
  // Cleared first, because curl_easy_pause can deliver the kept piece at once through on_body(),
  // which may pause again; clearing afterwards would lose that.
  paused_ = false;
  libcurl().curl_easy_pause(handle_.get(), CURLPAUSE_CONT);
}

// The handle keeps raw pointers to this object, its error buffer, its URL and its body, so the
// transfer must outlive the handle, which complete() frees.
CURL* HttpTransfer::prepare(const TrustStore& trust, CookieJar& jar, const TransferLimits& limits) {
  handle_.reset(libcurl().curl_easy_init());
  CURL* handle = handle_.get();
  trust.apply(handle);
  apply_limits(handle, limits);
  jar.join(handle);
  libcurl().curl_easy_setopt(handle, CURLOPT_CURLU, request_.url.get());
  libcurl().curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text_);
  libcurl().curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  libcurl().curl_easy_setopt(handle, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  libcurl().curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  libcurl().curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HttpTransfer::on_header);
  libcurl().curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
  libcurl().curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpTransfer::on_body);
  libcurl().curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
  libcurl().curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::on_progress);
  libcurl().curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
  libcurl().curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);

  const std::string& method = request_.method;
  if (request_.body) {
    // libcurl does not copy POSTFIELDS, and the explicit size lets the body contain zero bytes.
    // POSTFIELDS also implies POST, so a PUT with a body needs its name set separately.
    libcurl().curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body->size()));
    libcurl().curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request_.body->data());
    if (method != "POST") libcurl().curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "HEAD") {
    // Naming HEAD through CUSTOMREQUEST would leave libcurl waiting for a body that never comes.
    libcurl().curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  } else if (method == "POST") {
    libcurl().curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    libcurl().curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
  } else if (method != "GET") {
    libcurl().curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  // A name with a bare colon removes libcurl's own header, so an upload does not wait for a 100
  // answer.
  curl_slist* headers = libcurl().curl_slist_append(nullptr, "Expect:");
  for (const auto& [name, value] : request_.headers) {
    // "X-Flag" with value "1" becomes "X-Flag: 1"; with no value it becomes "X-Flag;", which
    // libcurl sends as an empty header, where "X-Flag:" would drop it.
    headers = libcurl().curl_slist_append(headers, (name + (value.empty() ? ";" : ": " + value)).c_str());
  }
  header_list_.reset(headers);
  libcurl().curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  return handle;
}

void HttpTransfer::complete(CURLcode code) {
  paused_ = false;
  Status outcome = ok_status();
  // Checked before the code, since a cancel or a refusal also surfaces as a libcurl error that
  // would hide the real cause.
  if (cancelled_) {
    outcome = Error{"cancelled", "the request was cancelled"};
  } else if (refusal_) {
    outcome = *refusal_;
  } else if (code != CURLE_OK) {
    outcome = Error{"request", std::string(libcurl().curl_easy_strerror(code)) +
                                   (error_text_[0] ? std::string(": ") + error_text_ : "")};
  } else {
    deliver_head();  // a response with neither body nor a final blank line
  }
  if (!head_delivered_) {
    head_delivered_ = true;
    // The head callback gets the message under "request", whatever the cause; the body stream
    // below receives the outcome unchanged.
    on_head_(outcome ? Error{"request", "no response"} : Error{"request", outcome.error().message});
  }
  body_.finish(outcome);
  // Here, on the loop's thread, while the cookie jar the handle joined still
  // exists: the page may hold the body (and this transfer) for longer.
  handle_.reset();
  header_list_.reset();
}

}  // namespace veltrano::shell
