#include "shell/services/http/http_service.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <vector>

#include "shell/service_args.h"
#include "shell/services/http/url_scope.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {
namespace {

using nlohmann::json;

bool is_token(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (c <= 32 || c >= 127 ||
        std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool is_header_value(const std::string& text) {
  return text.find_first_of("\r\n", 0) == std::string::npos && text.find('\0') == std::string::npos;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The methods a page's fetch sends; never CONNECT, TRACE or TRACK.
bool is_page_method(const std::string& method) {
  static constexpr std::array<std::string_view, 7> METHODS = {"GET",   "HEAD",   "POST",   "PUT",
                                                              "PATCH", "DELETE", "OPTIONS"};
  return std::find(METHODS.begin(), METHODS.end(), method) != METHODS.end();
}

// Headers that say where a request goes or how its body is framed belong to
// the HTTP library alone.
bool is_reserved_header(const std::string& name) {
  static constexpr std::array<std::string_view, 8> RESERVED = {
      "HOST", "CONTENT-LENGTH", "TRANSFER-ENCODING", "CONNECTION", "KEEP-ALIVE", "UPGRADE", "TE", "TRAILER"};
  return std::find(RESERVED.begin(), RESERVED.end(), upper(name)) != RESERVED.end();
}

// The request as the page describes it: {"method", "url", "headers":
// [[name, value]], "data": base64 or null}.
Result<std::unique_ptr<HttpRequest>> read_request(const ArgReader& args) {
  auto config = args.object("clientConfig");
  if (!config) return config.error();
  auto wrong = [&args](const std::string& field, const json& value, const char* expected) {
    return args.wrong_field_type("clientConfig", field, value, expected);
  };
  auto field = [&config](const char* name) -> const json* {
    auto found = config->find(name);
    return found == config->end() || found->is_null() ? nullptr : &*found;
  };
  auto request = std::make_unique<HttpRequest>();
  request->method = "GET";
  if (const json* method = field("method")) {
    if (!method->is_string()) return wrong("method", *method, "a string");
    request->method = method->get<std::string>();
  }
  if (!is_token(request->method)) return Error{"invalid_args", "invalid HTTP method: " + request->method};
  // A page's fetch sends the standard methods in capitals whatever their case.
  request->method = upper(request->method);
  if (!is_page_method(request->method)) return Error{"invalid_args", "HTTP method not allowed: " + request->method};
  const json* url = field("url");
  if (!url) return Error{"invalid_args", "invalid args `clientConfig` for command `fetch`: missing url"};
  if (!url->is_string()) return wrong("url", *url, "a string");
  request->shown_url = url->get<std::string>();
  if (const json* headers = field("headers")) {
    if (!headers->is_array()) return wrong("headers", *headers, "a list of [name, value] pairs");
    for (std::size_t i = 0; i < headers->size(); ++i) {
      const json& header = (*headers)[i];
      if (!header.is_array() || header.size() != 2 || !header[0].is_string() || !header[1].is_string()) {
        return wrong("headers[" + std::to_string(i) + "]", header, "a [name, value] pair of strings");
      }
      std::string name = header[0].get<std::string>();
      std::string value = header[1].get<std::string>();
      if (!is_token(name) || !is_header_value(value)) return Error{"invalid_args", "invalid header: " + name};
      if (is_reserved_header(name)) return Error{"invalid_args", "header not allowed: " + name};
      request->headers.emplace_back(name, value);
    }
  }
  if (const json* data = field("data")) {
    if (!data->is_string()) return wrong("data", *data, "base64 text or null");
    auto body = base64_decode(data->get<std::string>());
    if (!body) return Error{"invalid_args", "the request body must be base64 text"};
    request->body = std::move(*body);
  }
  return request;
}

}  // namespace

void HttpService::on_attach(ShellRuntime& runtime) { cookie_file_ = runtime.directories().cache / COOKIE_FILE_NAME; }

TransferLoop& HttpService::loop() {
  if (!loop_) {
    loop_ = std::make_unique<TransferLoop>(
        options_.extra_ca_file, cookie_file_, options_.limits, [this] { release_unread_bodies(); },
        runtime_->notices().local_file_reporter());
  }
  return *loop_;
}

void HttpService::release_unread_bodies() {
  auto now = std::chrono::steady_clock::now();
  auto limit = std::chrono::milliseconds(options_.limits.unread_body_release_ms);
  std::vector<std::shared_ptr<HttpTransfer>> released;
  {
    std::lock_guard lock(mutex_);
    for (auto it = running_.begin(); it != running_.end();) {
      auto since = it->second->head_delivered() ? it->second->body().unread_since() : std::nullopt;
      if (since && now - *since > limit) {
        released.push_back(std::move(it->second));
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& transfer : released) transfer->cancel();
}

std::optional<HttpService::BodyHold> HttpService::body_hold(std::uint64_t rid) {
  auto running = transfer(rid);
  if (!running) return std::nullopt;
  return BodyHold{running->body().buffered_bytes(), running->waiting_for_reader()};
}

std::size_t HttpService::transfers_in_flight() {
  std::lock_guard lock(mutex_);
  return loop_ ? loop_->in_flight() : 0;
}

void HttpService::handle(const ServiceCall& call, const Responder& responder) {
  if (call.command == "fetch") return fetch(call, responder);
  const std::string& command = call.command;
  if (command != "fetch_send" && command != "fetch_read_body" && command != "fetch_cancel" &&
      command != "fetch_cancel_body") {
    return responder.reject_message(unsupported_command(key(), command));
  }
  auto rid = ArgReader(call.args, command).u64("rid");
  if (!rid) return responder.reject_message(rid.error().message);
  if (command == "fetch_send") return send(*rid, responder);

  if (command == "fetch_cancel") {
    std::unique_ptr<HttpRequest> described;
    {
      std::lock_guard lock(mutex_);
      if (auto found = described_.find(*rid); found != described_.end()) {
        described = std::move(found->second);
        described_.erase(found);
      }
    }
    if (auto running = transfer(*rid)) running->cancel();
    return responder.resolve(nullptr);
  }
  auto running = transfer(*rid);
  if (!running) return responder.reject_message("no response body with id " + std::to_string(*rid));
  if (command == "fetch_cancel_body") {
    running->cancel();
    std::lock_guard lock(mutex_);
    running_.erase(*rid);
    return responder.resolve(nullptr);
  }
  // The last answer (the end or an error) also forgets the transfer.
  Responder reader([this, rid = *rid, responder](bool ok, const json& payload) {
    if (!ok || payload.value("done", false)) {
      std::lock_guard lock(mutex_);
      running_.erase(rid);
    }
    ok ? responder.resolve(payload) : responder.reject(payload);
  });
  running->body().read(reader);
}

void HttpService::fetch(const ServiceCall& call, const Responder& responder) {
  auto request = read_request(ArgReader(call.args, call.command));
  if (!request) return responder.reject_message(request.error().message);
  auto url = parse_curl_url((*request)->shown_url);
  if (!url) return responder.reject_message(url.error().message);
  // Refused here, before anything is sent.
  if (auto admitted = check_url_scope(call.scopes, url_parts(url->get()), (*request)->shown_url); !admitted) {
    return responder.reject_message(admitted.error().message);
  }
  (*request)->url = std::move(*url);
  (*request)->scopes = call.scopes;
  std::lock_guard lock(mutex_);
  std::uint64_t rid = next_rid_++;
  described_[rid] = std::move(*request);
  responder.resolve(rid);
}

std::shared_ptr<HttpTransfer> HttpService::transfer(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  auto found = running_.find(rid);
  return found == running_.end() ? nullptr : found->second;
}

void HttpService::send(std::uint64_t rid, const Responder& responder) {
  std::lock_guard lock(mutex_);
  auto found = described_.find(rid);
  if (found == described_.end()) return responder.reject_message("no request with id " + std::to_string(rid));
  auto on_head = [this, rid, responder](Result<json> head) {
    if (!head) {
      {
        std::lock_guard lock(mutex_);
        running_.erase(rid);
      }
      return responder.reject_message(head.error().message);
    }
    (*head)["rid"] = rid;
    responder.resolve(*head);
  };
  TransferLoop& transfers = loop();
  auto running =
      std::make_shared<HttpTransfer>(std::move(*found->second), std::move(on_head), [&transfers] { transfers.wake(); });
  described_.erase(found);
  running_[rid] = running;
  transfers.start(std::move(running));
}

}  // namespace veltrano::shell
