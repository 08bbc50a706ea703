/*
 * Reads requests from many connections on one thread and hands each connection on once a whole
 * request has arrived. add() queues a connection under the mutex and wakes the thread through an
 * eventfd; the thread moves it to waiting_, which needs no lock because only that thread uses it
 * until it is joined. advance() does the handshake and the reading, and its Step decides whether
 * the connection is handed on, kept or dropped. Dropping means letting go of the pointer, as the
 * destructor closes the socket.
 */
#include "http/connection_intake.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "http/request_arrival.h"

namespace standin {
namespace {

using std::chrono::milliseconds;

// The longest wait for events, so that deadlines are met within it.
constexpr milliseconds kWaitSlice{100};
constexpr std::size_t kReadChunk = 16 * 1024;

}  // namespace

// TLS ends before the socket closes, because SSL_shutdown still sends its closing notice through
// it.
Connection::~Connection() {
  if (ssl) {
    ERR_clear_error();
    SSL_shutdown(ssl);
    ERR_clear_error();  // what a half-made session leaves must not reach the next one's calls
    SSL_free(ssl);
  }
  if (sock != INVALID_SOCKET) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
  }
}

// `ready` is called on the thread started here, so it should return quickly: reading and deadlines
// of all waiting connections stand still meanwhile.
ConnectionIntake::ConnectionIntake(const ConnectionLimits& limits, SSL_CTX* tls, Ready ready)
    : limits_(limits),
      tls_(tls),
      ready_(std::move(ready)),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      thread_([this] { run(); }) {}

ConnectionIntake::~ConnectionIntake() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Ends a running epoll_wait at once; the flag is set before, so the woken thread sees it.
  std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
  // The thread uses the waiting connections and both descriptors, so they can go only after it has
  // ended.
  thread_.join();
  waiting_.clear();
  arriving_.clear();
  ::close(wake_);
  ::close(epoll_);
}

void ConnectionIntake::add(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;  // closed as it goes
    arriving_.push_back(std::move(connection));
  }
  std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void ConnectionIntake::watch(Connection& connection, bool added) {
  epoll_event event{};
  // Level-triggered: bytes left unread in the socket are reported again by the next wait.
  event.events = static_cast<std::uint32_t>(connection.wanted);
  event.data.fd = connection.sock;
  ::epoll_ctl(epoll_, added ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, connection.sock, &event);
}

void ConnectionIntake::take_arriving() {
  std::vector<std::unique_ptr<Connection>> arrived;
  {
    std::lock_guard lock(mutex_);
    // Swapping keeps the lock short: handshakes, reads and ready_ run without it, so add() is not
    // held up by them.
    arrived.swap(arriving_);
  }
  for (auto& connection : arrived) {
    int flags = fcntl(connection->sock, F_GETFL, 0);
    fcntl(connection->sock, F_SETFL, flags | O_NONBLOCK);
    // Only a connection that has served nothing gets a session; one coming back for its next
    // request keeps the session it has.
    if (connection->served == 0 && tls_ && !connection->ssl) {
      connection->ssl = SSL_new(tls_);
      if (!connection->ssl) continue;  // dropped
      SSL_set_fd(connection->ssl, connection->sock);
    }
    // A handshake is timed like a request; a connection waiting for its next request, by the idle
    // timeout; one that already holds bytes of it (sent with the last one), from now on.
    bool handshaking = connection->ssl && !connection->handshaken;
    connection->request_started = handshaking || !connection->received.empty();
    connection->deadline =
        Clock::now() + (connection->request_started ? limits_.request_read_deadline : limits_.idle_timeout);
    connection->wanted = EPOLLIN;
    // Tried before any waiting, since a whole request may already lie in `received` or in the TLS
    // layer's buffer, and epoll reports neither.
    Step step = advance(*connection);
    if (step == Step::Ready) {
      ready_(std::move(connection));
    } else if (step == Step::Wait) {
      watch(*connection, true);
      socket_t sock = connection->sock;
      waiting_[sock] = std::move(connection);
    }
  }
}

// Goes as far as it can without blocking. Wait leaves in `wanted` the event to watch for, which
// under TLS can be writability even while reading. On Drop the caller destroys the connection.
ConnectionIntake::Step ConnectionIntake::advance(Connection& connection) {
  if (connection.ssl && !connection.handshaken) {
    // SSL_get_error reads this thread's error queue, which every connection here shares.
    ERR_clear_error();
    int result = SSL_accept(connection.ssl);
    if (result != 1) {
      int error = SSL_get_error(connection.ssl, result);
      if (error == SSL_ERROR_WANT_READ) return connection.wanted = EPOLLIN, Step::Wait;
      if (error == SSL_ERROR_WANT_WRITE) return connection.wanted = EPOLLOUT, Step::Wait;
      return Step::Drop;
    }
    connection.handshaken = true;
    connection.request_started = false;
    connection.deadline = Clock::now() + limits_.idle_timeout;
  }
  connection.wanted = EPOLLIN;
  char buffer[kReadChunk];
  while (true) {
    ssize_t n = 0;
    if (connection.ssl) {
      ERR_clear_error();
      n = SSL_read(connection.ssl, buffer, sizeof buffer);
      if (n <= 0) {
        int error = SSL_get_error(connection.ssl, int(n));
        // Leaves the loop instead of returning, because the bytes read so far may already complete
        // the request.
        if (error == SSL_ERROR_WANT_READ) break;
        if (error == SSL_ERROR_WANT_WRITE) {
          connection.wanted = EPOLLOUT;
          break;
        }
        return Step::Drop;  // closed, or broken
      }
    } else {
      n = ::recv(connection.sock, buffer, sizeof buffer, 0);
      if (n == 0) return Step::Drop;
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return Step::Drop;
      }
    }
    if (!connection.request_started) {
      // The request's first byte starts its deadline.
      connection.request_started = true;
      connection.deadline = Clock::now() + limits_.request_read_deadline;
    }
    connection.received.append(buffer, static_cast<std::size_t>(n));
    // Bounds what one sender can pile up. With limits of 10,000 head and 90,000 body bytes,
    // reading stops at the first total above 100,000, each read adding at most 16,384.
    if (connection.received.size() > limits_.max_head_bytes + limits_.max_body_bytes) break;
  }
  // Tested before the size limit below: an oversized buffer may hold a whole request followed by
  // the start of the next, and that connection must not be dropped.
  if (!connection.received.empty() &&
      request_arrival(connection.received, limits_.max_head_bytes, limits_.max_body_bytes) == Arrival::Whole) {
    return Step::Ready;
  }
  if (connection.received.size() > limits_.max_head_bytes + limits_.max_body_bytes) return Step::Drop;
  return Step::Wait;
}

void ConnectionIntake::run() {
  epoll_event wake_event{};
  wake_event.events = EPOLLIN;
  wake_event.data.fd = wake_;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake_event);
  std::vector<epoll_event> events(256);
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    auto now = Clock::now();
    auto wait = kWaitSlice;
    for (const auto& [sock, connection] : waiting_) {
      // The cast cuts fractions off, so 30.6 ms left becomes 30, and the added millisecond makes
      // the wait end after the deadline. Without it, the last fraction would be spent on waits of
      // zero.
      wait = std::min(wait, std::chrono::duration_cast<milliseconds>(connection->deadline - now) + milliseconds(1));
    }
    // An overdue deadline can make the wait negative, which epoll_wait takes as no time limit,
    // hence the floor of zero.
    int count = ::epoll_wait(epoll_, events.data(), int(events.size()), int(std::max(wait, milliseconds(0)).count()));
    for (int i = 0; i < count; ++i) {
      socket_t sock = events[i].data.fd;
      if (sock == wake_) {
        std::uint64_t drained = 0;
        (void)!::read(wake_, &drained, sizeof drained);
        continue;
      }
      auto found = waiting_.find(sock);
      if (found == waiting_.end()) continue;
      short before = found->second->wanted;
      Step step = advance(*found->second);
      if (step == Step::Wait) {
        // Polling changes only when TLS switches between needing to read and needing to write.
        if (found->second->wanted != before) watch(*found->second, false);
        continue;
      }
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, sock, nullptr);
      // Watching and the map entry end before the hand-over. Afterwards the new owner may close
      // the socket at any time, and its number, the key here, can return with another connection.
      std::unique_ptr<Connection> connection = std::move(found->second);
      waiting_.erase(found);
      if (step == Step::Ready) ready_(std::move(connection));
    }
    // Done every round, whether an event or the time limit ended the wait.
    take_arriving();
    // Whoever missed the deadline of its request, or of its next one, is cut off.
    now = Clock::now();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (it->second->deadline <= now) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

}  // namespace standin
