#include "shell/services/http/body_stream.h"

#include <openssl/evp.h>

namespace veltrano::shell {

std::string base64_encode(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(3 * text.size() / 4, '\0');
  int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                               reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<std::size_t>(length) - padding);
  return out;
}

std::optional<std::pair<bool, nlohmann::json>> BodyStream::next_answer() {
  if (cancelled_) return std::pair{false, nlohmann::json("the body was cancelled")};
  if (!pieces_.empty()) {
    std::string piece = std::move(pieces_.front());
    pieces_.pop_front();
    return std::pair{true, nlohmann::json{{"data", base64_encode(piece)}, {"done", false}}};
  }
  if (!finished_) return std::nullopt;
  if (error_) return std::pair{false, nlohmann::json(*error_)};
  return std::pair{true, nlohmann::json{{"data", ""}, {"done", true}}};
}

void BodyStream::push(std::string piece) {
  std::optional<Responder> reader;
  std::optional<std::pair<bool, nlohmann::json>> answer;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t at = 0; at < piece.size(); at += MAX_PIECE_BYTES) {
      pieces_.push_back(piece.substr(at, MAX_PIECE_BYTES));
    }
    if (waiting_) {
      reader.swap(waiting_);
      answer = next_answer();
    }
  }
  if (reader && answer) answer->first ? reader->resolve(answer->second) : reader->reject(answer->second);
}

void BodyStream::finish(std::optional<std::string> error) {
  std::optional<Responder> reader;
  std::optional<std::pair<bool, nlohmann::json>> answer;
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    error_ = std::move(error);
    if (waiting_) {
      reader.swap(waiting_);
      answer = next_answer();
    }
  }
  if (reader && answer) answer->first ? reader->resolve(answer->second) : reader->reject(answer->second);
}

void BodyStream::read(const Responder& responder) {
  std::optional<std::pair<bool, nlohmann::json>> answer;
  {
    std::lock_guard lock(mutex_);
    if (waiting_) {
      answer = std::pair{false, nlohmann::json("the body is already being read")};
    } else {
      answer = next_answer();
      if (!answer) waiting_ = responder;
    }
  }
  if (answer) answer->first ? responder.resolve(answer->second) : responder.reject(answer->second);
}

void BodyStream::cancel() {
  cancelled_ = true;
  std::optional<Responder> reader;
  {
    std::lock_guard lock(mutex_);
    pieces_.clear();
    reader.swap(waiting_);
  }
  if (reader) reader->reject_message("the body was cancelled");
}

}  // namespace veltrano::shell
