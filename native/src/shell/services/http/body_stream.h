#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "shell/responder.h"

namespace veltrano::shell {

// A response body on its way to the page: the transfer pushes pieces from
// its worker, the page reads them one command at a time. A read with
// nothing to give waits as a parked responder, not as a blocked thread.
class BodyStream {
 public:
  // Largest piece handed to the page in one read.
  static constexpr std::size_t MAX_PIECE_BYTES = 256 * 1024;

  void push(std::string piece);
  // The end of the body; an error text when the transfer failed.
  void finish(std::optional<std::string> error = std::nullopt);
  // Answers {"data": <base64>, "done": false}, or {"data": "", "done": true}
  // at the end, or the transfer's error.
  void read(const Responder& responder);
  void cancel();
  bool cancelled() const { return cancelled_; }

 private:
  // Takes the next answer if there is one; called under the lock.
  std::optional<std::pair<bool, nlohmann::json>> next_answer();

  std::mutex mutex_;
  std::deque<std::string> pieces_;
  bool finished_ = false;
  std::optional<std::string> error_;
  std::optional<Responder> waiting_;
  std::atomic<bool> cancelled_{false};
};

std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace veltrano::shell
