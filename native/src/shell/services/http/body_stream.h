#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/base64.h"
#include "shell/responder.h"
#include "shell/result.h"

namespace veltrano::shell {

// A response body on its way to the page: the transfer pushes pieces from
// its loop, the page reads them one command at a time. A read with nothing
// to give waits as a parked responder, not as a blocked thread. The stream
// holds at most about BUFFER_LIMIT_BYTES unread; the transfer waits while it
// is full, and each read that takes a piece tells it there is room again.
class BodyStream {
 public:
  // Largest piece handed to the page in one read.
  static constexpr std::size_t MAX_PIECE_BYTES = 256 * 1024;
  // Unread bytes past which the transfer waits for the reader.
  static constexpr std::size_t BUFFER_LIMIT_BYTES = 1024 * 1024;

  // `on_room` runs on the reader's thread after a read took a piece.
  explicit BodyStream(std::function<void()> on_room = {}) : on_room_(std::move(on_room)) {}

  // Whether the transfer may push more now.
  bool has_room() const;
  std::size_t buffered_bytes() const;

  // The time from which the page counts as not reading: when the transfer
  // handed the head over, and again at every read.
  void touch();
  // Since when the page has not read, or nullopt while a read is waiting for
  // the next piece.
  std::optional<std::chrono::steady_clock::time_point> unread_since() const;

  void push(std::string_view data);
  // The end of the body, with the transfer's failure when it failed.
  void finish(const Status& outcome = ok_status());
  // Answers {"data": <base64>, "done": false}; the last piece of a body
  // that has ended says "done": true (one read fewer), as does an empty
  // answer at the end; or the transfer's error once its pieces are read.
  void read(const Responder& responder);
  // Rejects a waiting reader and frees what the stream holds.
  void cancel();
  bool cancelled() const { return cancelled_; }

 private:
  // Takes the next answer if there is one; called under the lock.
  std::optional<Reply> next_answer();
  // Hands the next answer to a parked reader, if both exist; under the lock.
  std::optional<std::pair<Responder, Reply>> answer_waiting();

  std::function<void()> on_room_;
  mutable std::mutex mutex_;
  std::deque<std::string> pieces_;
  std::size_t buffered_ = 0;
  bool finished_ = false;
  std::optional<Error> error_;
  std::optional<Responder> waiting_;
  std::chrono::steady_clock::time_point touched_ = std::chrono::steady_clock::now();
  std::atomic<bool> cancelled_{false};
};

}  // namespace veltrano::shell
