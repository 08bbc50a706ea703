// When a connection's next request has arrived whole, so that a worker can serve it without
// waiting on the client.
#include "http/request_arrival.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"

namespace standin {
namespace {

// The limits are small so that short rows can pass them, but the regular heads must still fit: the
// longest, with Expect, takes 61 of the 64 bytes. A longer header in a row could make it Whole for
// the wrong reason.
constexpr std::size_t kMaxHead = 64;
constexpr std::size_t kMaxBody = 100;

struct Row {
  const char* name;
  std::string received;
  Arrival arrival;
};

// GoogleTest finds this through the namespace of Row, so it must stay beside it. Without it a
// failure would print the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class RequestArrival : public ::testing::TestWithParam<Row> {};

// Whole does not mean valid. It also covers requests that can be answered or refused from what is
// already there, since waiting for more bytes would gain nothing.
TEST_P(RequestArrival, IsWholeOnlyOnceTheServerNeedsNothingMore) {
  EXPECT_EQ(request_arrival(GetParam().received, kMaxHead, kMaxBody), GetParam().arrival);
}

// With a length of 5, three body bytes are Partial and five are Whole; bytes of a following
// request do not matter. A declared 101 is one past the limit and is settled without its body. A
// chunked body ends only with the blank line after the zero chunk, and extensions such as ;x=1 and
// trailer lines are allowed on the way.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestArrival,
    ::testing::Values(
        Row{"line only", "GET / HTTP/1.1\r\n", Arrival::Partial},
        Row{"headers without their end", "GET / HTTP/1.1\r\nHost: x\r\n", Arrival::Partial},
        Row{"no body", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", Arrival::Whole},
        Row{"body on its way", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", Arrival::Partial},
        Row{"body whole", "POST / HTTP/1.1\r\ncontent-length: 5\r\n\r\nabcde", Arrival::Whole},
        Row{"the next request begun behind it", "POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\naGET", Arrival::Whole},
        Row{"a body past the limit is refused from the head", "POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n",
            Arrival::Whole},
        Row{"a length that is no number", "POST / HTTP/1.1\r\nContent-Length: 5x\r\n\r\n", Arrival::Whole},
        Row{"waiting for 100 Continue", "POST / HTTP/1.1\r\nContent-Length: 50\r\nExpect: 100-continue\r\n\r\n",
            Arrival::Whole},
        Row{"a head past its limit", "GET /" + std::string(kMaxHead, 'a'), Arrival::Whole},
        Row{"chunks on their way", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
            Arrival::Partial},
        Row{"a chunk cut short", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", Arrival::Partial},
        Row{"the last chunk without its end", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n",
            Arrival::Partial},
        Row{"chunks whole", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n0\r\n\r\n",
            Arrival::Whole},
        Row{"chunks with a trailer", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-T: 1\r\n\r\n",
            Arrival::Whole},
        Row{"a chunk size that is no number", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
            Arrival::Whole}),
    [](const auto& info) { return case_name(info.param.name); });

}  // namespace
}  // namespace standin
