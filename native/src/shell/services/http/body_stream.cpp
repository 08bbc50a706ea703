/*
 * Buffers a body between the thread that pushes it and the page that reads it. A read takes the
 * front piece, or parks its responder if nothing is ready; the next push or finish then answers
 * that one. Answers are chosen under the mutex but delivered after it is released, so a reply may
 * call back into the stream without deadlock.
 */
#include "shell/services/http/body_stream.h"

#include <algorithm>

namespace veltrano::shell {

namespace {

void deliver(const Responder& reader, const Reply& answer) { reader.forward(answer); }

}  // namespace

bool BodyStream::has_room() const {
  std::lock_guard lock(mutex_);
  // Checked between pushes only: push itself takes all it is given, so one large push can go past
  // the limit.
  return buffered_ < BUFFER_LIMIT_BYTES;
}

void BodyStream::touch() {
  std::lock_guard lock(mutex_);
  touched_ = std::chrono::steady_clock::now();
}

std::optional<std::chrono::steady_clock::time_point> BodyStream::unread_since() const {
  std::lock_guard lock(mutex_);
  if (waiting_) return std::nullopt;
  return touched_;
}

std::size_t BodyStream::buffered_bytes() const {
  std::lock_guard lock(mutex_);
  return buffered_;
}

std::optional<Reply> BodyStream::next_answer() {
  if (cancelled_) return Reply::failure(Error{"cancelled", "the body was cancelled"});
  if (!pieces_.empty()) {
    std::string piece = std::move(pieces_.front());
    pieces_.pop_front();
    buffered_ -= piece.size();
    // A pending error keeps this false, so the next read can report it. After a push of 600 KiB
    // the reads give 256, 256 and 88 KiB, and the third says done if finish has already come.
    bool last = pieces_.empty() && finished_ && !error_;
    return Reply::success({{"data", base64_encode(piece)}, {"done", last}});
  }
  if (!finished_) return std::nullopt;
  if (error_) return Reply::failure(*error_);
  return Reply::success({{"data", ""}, {"done", true}});
}

std::optional<std::pair<Responder, Reply>> BodyStream::answer_waiting() {
  if (!waiting_) return std::nullopt;
  auto answer = next_answer();
  if (!answer) return std::nullopt;
  Responder reader = std::move(*waiting_);
  waiting_.reset();
  return std::pair{std::move(reader), std::move(*answer)};
}

void BodyStream::push(std::string_view data) {
  std::optional<std::pair<Responder, Reply>> handover;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    // Small writes join the last piece, so the page reads fewer, fuller ones.
    while (!data.empty()) {
      // With 200 KiB in the last piece, a push of 100 KiB adds 56 to it and starts a new piece
      // with 44. A fresh piece always receives data, so none stays empty.
      if (pieces_.empty() || pieces_.back().size() >= MAX_PIECE_BYTES) pieces_.emplace_back();
      std::string& last = pieces_.back();
      std::size_t take = std::min(MAX_PIECE_BYTES - last.size(), data.size());
      last.append(data.substr(0, take));
      data.remove_prefix(take);
      buffered_ += take;
    }
    handover = answer_waiting();
  }
  if (handover) deliver(handover->first, handover->second);
}

void BodyStream::finish(const Status& outcome) {
  std::optional<std::pair<Responder, Reply>> handover;
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    if (!outcome) error_ = outcome.error();
    handover = answer_waiting();
  }
  if (handover) deliver(handover->first, handover->second);
}

void BodyStream::read(const Responder& responder) {
  std::optional<Reply> answer;
  bool took_piece = false;
  {
    std::lock_guard lock(mutex_);
    if (waiting_) {
      answer = Reply::failure(Error{"busy", "the body is already being read"});
    } else {
      touched_ = std::chrono::steady_clock::now();
      std::size_t before = buffered_;
      answer = next_answer();
      // The count drops only when a piece was taken, so parking, an error or the final empty
      // answer does not signal room.
      took_piece = buffered_ < before;
      if (!answer) waiting_ = responder;
    }
  }
  if (answer) deliver(responder, *answer);
  if (took_piece && on_room_) on_room_();
}

void BodyStream::cancel() {
  // Set before the lock is taken: a push already under way has its pieces cleared below, and a
  // later one sees the flag and drops its data.
  cancelled_ = true;
  std::optional<Responder> reader;
  {
    std::lock_guard lock(mutex_);
    std::deque<std::string>().swap(pieces_);
    buffered_ = 0;
    reader.swap(waiting_);
  }
  if (reader) reader->reject_message("the body was cancelled");
}

}  // namespace veltrano::shell
