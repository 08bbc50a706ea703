/*
 * Judges from the bytes received so far whether a request is complete, without consuming or
 * changing them. request_arrival finds the end of the head, read_head takes from it the few
 * headers that decide how the body is judged, and chunks_arrived walks a chunked body. Nothing is
 * kept between calls, so each call starts again at the request's first byte.
 */
#include "http/request_arrival.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string>

namespace standin {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  }
  return true;
}

bool contains_word(std::string_view value, std::string_view word) {
  std::string lower(value);
  for (auto& c : lower) c = char(std::tolower((unsigned char)c));
  return lower.find(word) != std::string::npos;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct Head {
  // Empty when the header is absent, which request_arrival counts as a body of 0 bytes.
  std::optional<std::size_t> content_length;
  bool chunked = false;
  bool expects_continue = false;
  bool unreadable = false;
};

Head read_head(std::string_view head) {
  Head out;
  std::size_t at = head.find(kLineEnd);  // past the request line
  // `at` is the line end before the next header. For "GET / HTTP/1.1\r\nHost: a\r\n" (25 bytes) it
  // goes from 14 to 23, and 23 + 2 is not below 25, so the loop ends.
  while (at != std::string_view::npos && at + kLineEnd.size() < head.size()) {
    std::size_t start = at + kLineEnd.size();
    std::size_t end = head.find(kLineEnd, start);
    std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    at = end;
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    std::string_view value = trimmed(line.substr(colon + 1));
    if (same_name(name, "Content-Length")) {
      std::size_t length = 0;
      auto [end_of_number, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      // The digits must fill the value: an empty one, "12a", "-1" and a number too large for
      // size_t all count as unreadable.
      if (error != std::errc() || end_of_number != value.data() + value.size()) out.unreadable = true;
      out.content_length = length;
    } else if (same_name(name, "Transfer-Encoding")) {
      out.chunked = contains_word(value, "chunked");
    } else if (same_name(name, "Expect")) {
      out.expects_continue = contains_word(value, "100-continue");
    }
  }
  return out;
}

// Whether the chunked body in `body` has arrived up to its last chunk and its trailer; an
// unreadable chunk size counts as arrived, for the server to refuse.
bool chunks_arrived(std::string_view body) {
  // For "4\r\nWiki\r\n0\r\n\r\n", size 4 puts `at` at 3 and then at 3 + 4 + 2 = 9, where the size
  // 0 is read; the empty line at 12 ends the body.
  std::size_t at = 0;
  while (true) {
    std::size_t end = body.find(kLineEnd, at);
    if (end == std::string_view::npos) return false;
    std::string_view size_text = body.substr(at, end - at);
    // Drops a chunk extension, which follows the size after ';'.
    size_text = size_text.substr(0, size_text.find(';'));
    std::size_t size = 0;
    auto [end_of_number, error] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size, 16);
    if (error != std::errc() || size_text.empty()) return true;
    at = end + kLineEnd.size();
    if (size == 0) {
      // The trailer: header lines, if any, then an empty line.
      std::string_view trailer = body.substr(at);
      return trailer.starts_with(kLineEnd) || trailer.find(kHeadEnd) != std::string_view::npos;
    }
    if (body.size() - at < size + kLineEnd.size()) return false;
    at += size + kLineEnd.size();
  }
}

}  // namespace

Arrival request_arrival(std::string_view received, std::size_t max_head_bytes, std::size_t max_body_bytes) {
  std::size_t head_end = received.find(kHeadEnd);
  if (head_end == std::string_view::npos) {
    return received.size() > max_head_bytes ? Arrival::Whole : Arrival::Partial;
  }
  Head head = read_head(received.substr(0, head_end + kLineEnd.size()));
  std::string_view body = received.substr(head_end + kHeadEnd.size());
  if (head.unreadable || head.expects_continue) return Arrival::Whole;
  // Chunked framing is tested before Content-Length, so the length is ignored when both are sent.
  if (head.chunked) return chunks_arrived(body) ? Arrival::Whole : Arrival::Partial;
  std::size_t length = head.content_length.value_or(0);
  if (length > max_body_bytes) return Arrival::Whole;
  // More bytes than announced also count, since the next request may already follow.
  return body.size() >= length ? Arrival::Whole : Arrival::Partial;
}

}  // namespace standin
