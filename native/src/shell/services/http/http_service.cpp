/*
 * Takes a page's request through two maps under one id. fetch checks it and parks it in
 * described_; fetch_send moves it to running_ and hands it to the transfer loop; body reads then
 * work on the running entry until the last answer erases it. mutex_ guards both maps, the id
 * counter and the creation of the loop, since the head callback and the tick arrive on the loop's
 * thread.
 */
#include "shell/services/http/http_service.h"

#include <chrono>
#include <vector>

#include "shell/service_args.h"
#include "shell/services/http/request_args.h"
#include "shell/services/http/url_scope.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {

using nlohmann::json;

void HttpService::on_attach(ShellRuntime& runtime) { cookie_file_ = runtime.directories().cache / COOKIE_FILE_NAME; }

TransferLoop& HttpService::loop() {
  if (!loop_) {
    loop_ = std::make_unique<TransferLoop>(
        options_.extra_ca_file, cookie_file_, options_.limits, [this] { release_unread_bodies(); },
        runtime_->notices().local_file_reporter());
  }
  return *loop_;
}

// Considers just the transfers whose head has been delivered, so one still waiting for its server
// is left alone however long that takes.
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
  // Done after unlocking: mutex_ is not recursive and the read callback made in handle() locks it,
  // so a cancel that answered a waiting read under the lock would deadlock.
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
  if (!carries_out(command)) return responder.reject(unsupported_command(key(), command));
  auto rid = ArgReader(call.args, command).u64("rid");
  if (!rid) return responder.reject(rid.error());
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
    // The running entry is not erased here: if no head was delivered yet, the failing head
    // callback erases it. An unknown id resolves too, so cancelling twice is no error.
    if (auto running = transfer(*rid)) running->cancel();
    return responder.resolve(nullptr);
  }
  auto running = transfer(*rid);
  if (!running) return responder.reject(Error{"bad_resource", "no response body with id " + std::to_string(*rid)});
  if (command == "fetch_cancel_body") {
    running->cancel();
    // The page has given up reading, so the entry goes now; the loop keeps its own reference until
    // the transfer has ended.
    std::lock_guard lock(mutex_);
    running_.erase(*rid);
    return responder.resolve(nullptr);
  }
  // The last answer (the end or an error) also forgets the transfer.
  Responder reader([this, rid = *rid, responder](const Reply& reply) {
    if (!reply.ok || reply.value.value("done", false)) {
      std::lock_guard lock(mutex_);
      running_.erase(rid);
    }
    responder.forward(reply);
  });
  running->body().read(reader);
}

void HttpService::fetch(const ServiceCall& call, const Responder& responder) {
  auto request = read_request(ArgReader(call.args, call.command));
  if (!request) return responder.reject(request.error());
  auto url = parse_curl_url((*request)->shown_url);
  if (!url) return responder.reject(url.error());
  // Refused here, before anything is sent.
  if (auto admitted = check_url_scope(call.scopes, url_parts(url->get()), (*request)->shown_url); !admitted) {
    return responder.reject(admitted.error());
  }
  (*request)->url = std::move(*url);
  (*request)->scopes = call.scopes;
  std::lock_guard lock(mutex_);
  std::uint64_t rid = next_rid_++;
  described_[rid] = std::move(*request);
  responder.resolve(rid);
}

// Hands back a shared pointer, so the caller can go on using the transfer even if another thread
// erases the entry. Callers must not hold mutex_.
std::shared_ptr<HttpTransfer> HttpService::transfer(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  auto found = running_.find(rid);
  return found == running_.end() ? nullptr : found->second;
}

void HttpService::send(std::uint64_t rid, const Responder& responder) {
  // Held to the end: the head callback locks the same mutex on the loop's thread, so a request
  // that fails at once cannot erase its entry before it is added below.
  std::lock_guard lock(mutex_);
  auto found = described_.find(rid);
  if (found == described_.end()) {
    return responder.reject(Error{"bad_resource", "no request with id " + std::to_string(rid)});
  }
  auto on_head = [this, rid, responder](Result<json> head) {
    if (!head) {
      {
        std::lock_guard lock(mutex_);
        running_.erase(rid);
      }
      return responder.reject(head.error());
    }
    (*head)["rid"] = rid;
    responder.resolve(*head);
  };
  TransferLoop& transfers = loop();
  // Moves the contents out of the described_ entry, which is erased next; a second fetch_send with
  // this id gets bad_resource.
  auto running =
      std::make_shared<HttpTransfer>(std::move(*found->second), std::move(on_head), [&transfers] { transfers.wake(); });
  described_.erase(found);
  running_[rid] = running;
  transfers.start(std::move(running));
}

}  // namespace veltrano::shell
