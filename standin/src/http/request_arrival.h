#pragma once
// Whether the bytes a connection has sent so far hold its next request whole, so that a worker can
// serve it without waiting on the client.
#include <cstddef>
#include <string_view>

namespace standin {

enum class Arrival { Partial, Whole };

// From the request's first byte: whole once its line, its headers and the body they announce have
// arrived (Content-Length bytes, or the chunks up to the last one and the trailer). A request the
// server answers from its head alone counts as whole once the head is in: one that waits for
// "100 Continue", one that announces a body past `max_body_bytes`, or a head that cannot be read
// (a malformed length or chunk size); so does a head past `max_head_bytes` without its end.
Arrival request_arrival(std::string_view received, std::size_t max_head_bytes, std::size_t max_body_bytes);

}  // namespace standin
