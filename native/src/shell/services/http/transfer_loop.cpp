/*
 * Drives the transfers from a single thread. Other threads touch just the state under mutex_: they
 * queue arrivals, set stopping_ and wake the poll, while run() alone owns the active map. Each
 * round takes in arrivals, ends cancelled transfers, resumes paused ones, lets libcurl work,
 * collects results, then waits and ticks.
 */
#include "shell/services/http/transfer_loop.h"

#include <map>
#include <vector>

#include "shell/net/cookie_jar.h"

namespace veltrano::shell {

TransferLoop::TransferLoop(std::string extra_ca_file, std::filesystem::path cookie_file, TransferLimits limits,
                           std::function<void()> on_tick, LocalFileReport report_cookie_file)
    : extra_ca_file_(std::move(extra_ca_file)),
      cookie_file_(std::move(cookie_file)),
      limits_(limits),
      on_tick_(std::move(on_tick)),
      report_cookie_file_(std::move(report_cookie_file)),
      thread_([this] { run(); }) {}

TransferLoop::~TransferLoop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (multi_) libcurl().curl_multi_wakeup(multi_);
  }
  thread_.join();
}

void TransferLoop::start(std::shared_ptr<HttpTransfer> transfer) {
  // Counted before it is queued; otherwise the loop could end the transfer first and take the
  // unsigned count below zero.
  ++in_flight_;
  {
    std::lock_guard lock(mutex_);
    arriving_.push_back(std::move(transfer));
  }
  wake();
}

void TransferLoop::wake() {
  std::lock_guard lock(mutex_);
  // Before multi_ is set there is nothing to interrupt, and no arrival is lost, because run()
  // empties the queue before its first poll.
  if (multi_) libcurl().curl_multi_wakeup(multi_);
}

void TransferLoop::run() {
  // Requests reach the loop only once libcurl has loaded, so all this can
  // still do is the global set-up, off the thread that sent them.
  static_cast<void>(ensure_curl_initialised());
  TrustStore trust(extra_ca_file_);
  CookieJar jar(cookie_file_, report_cookie_file_);
  CURLM* multi = libcurl().curl_multi_init();
  {
    std::lock_guard lock(mutex_);
    multi_ = multi;
  }
  std::map<CURL*, std::shared_ptr<HttpTransfer>> active;
  auto end = [&](const std::shared_ptr<HttpTransfer>& transfer, CURLcode code) {
    // Saved before the page sees the end, so what it does next finds them.
    jar.persist();
    transfer->complete(code);
    --in_flight_;
  };
  auto remove = [&](std::map<CURL*, std::shared_ptr<HttpTransfer>>::iterator found, CURLcode code) {
    // The handle must leave the multi handle before complete() frees it.
    libcurl().curl_multi_remove_handle(multi, found->first);
    end(found->second, code);
    return active.erase(found);
  };

  while (true) {
    std::deque<std::shared_ptr<HttpTransfer>> arrived;
    bool stopping = false;
    {
      // Swapping the queue out keeps the lock short, and the cancels below need it free because
      // they call wake().
      std::lock_guard lock(mutex_);
      arrived.swap(arriving_);
      stopping = stopping_;
    }
    for (auto& transfer : arrived) {
      if (stopping) transfer->cancel();
      if (transfer->cancelled()) {
        end(transfer, CURLE_ABORTED_BY_CALLBACK);
        continue;
      }
      CURL* handle = transfer->prepare(trust, jar, limits_);
      libcurl().curl_multi_add_handle(multi, handle);
      active.emplace(handle, std::move(transfer));
    }
    for (auto found = active.begin(); found != active.end();) {
      if (stopping) found->second->cancel();
      if (found->second->cancelled()) {
        found = remove(found, CURLE_ABORTED_BY_CALLBACK);
      } else {
        found->second->resume_if_read();
        ++found;
      }
    }
    // By now the active map is empty, as the pass above cancelled and removed its transfers.
    if (stopping) break;

    int running = 0;
    libcurl().curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = libcurl().curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      // Copied first: removing the handle invalidates the message.
      CURLcode code = message->data.result;
      if (auto found = active.find(message->easy_handle); found != active.end()) remove(found, code);
    }
    libcurl().curl_multi_poll(multi, nullptr, 0, LOOP_POLL_MS, nullptr);
    if (on_tick_) on_tick_();
  }

  std::deque<std::shared_ptr<HttpTransfer>> late;
  {
    std::lock_guard lock(mutex_);
    // Once this is null, wake() no longer reaches the handle that is cleaned up below. Arrivals
    // since the last swap are cancelled outside the lock, so their callers still get an answer.
    multi_ = nullptr;
    late.swap(arriving_);
  }
  for (auto& transfer : late) {
    transfer->cancel();
    end(transfer, CURLE_ABORTED_BY_CALLBACK);
  }
  libcurl().curl_multi_cleanup(multi);
}

}  // namespace veltrano::shell
