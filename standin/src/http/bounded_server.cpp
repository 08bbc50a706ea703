#include "http/bounded_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace standin {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits in slices no longer than this, so a stopping server is seen soon.
constexpr milliseconds kWaitSlice{200};

enum class Wait { Ready, TimedOut, Failed };

Wait wait_for(socket_t sock, short events, Clock::time_point until) {
  while (true) {
    auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (left.count() <= 0) return Wait::TimedOut;
    pollfd fd{sock, events, 0};
    int n = ::poll(&fd, 1, int(std::min(left, kWaitSlice).count()));
    if (n > 0) return (fd.revents & (POLLERR | POLLNVAL)) ? Wait::Failed : Wait::Ready;
    if (n < 0 && errno != EINTR) return Wait::Failed;
  }
}

std::string address_text(const sockaddr_storage& address, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  }
  return text;
}

// One connection, plain or TLS, on a non-blocking socket: every read waits at most until the
// current request's deadline, every write at most the write timeout.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, SSL* ssl, const ConnectionLimits& limits)
      : sock_(sock), ssl_(ssl), limits_(limits), deadline_(Clock::now() + limits.request_read_deadline) {}

  void start_request() { deadline_ = Clock::now() + limits_.request_read_deadline; }

  // Whether a request begins within the idle timeout.
  bool next_request_arrives() const {
    return (ssl_ && SSL_pending(ssl_) > 0) ||
           wait_for(sock_, POLLIN, Clock::now() + limits_.idle_timeout) == Wait::Ready;
  }

  bool is_readable() const override {
    return (ssl_ && SSL_pending(ssl_) > 0) || wait_for(sock_, POLLIN, deadline_) == Wait::Ready;
  }
  bool is_writable() const override {
    return wait_for(sock_, POLLOUT, Clock::now() + limits_.write_timeout) == Wait::Ready;
  }

  ssize_t read(char* ptr, size_t size) override {
    while (true) {
      ssize_t n = 0;
      short wanted = POLLIN;
      if (ssl_) {
        n = SSL_read(ssl_, ptr, int(std::min<size_t>(size, INT32_MAX)));
        if (n > 0) return n;
        int error = SSL_get_error(ssl_, int(n));
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        if (error == SSL_ERROR_WANT_WRITE)
          wanted = POLLOUT;
        else if (error != SSL_ERROR_WANT_READ)
          return -1;
      } else {
        n = ::recv(sock_, ptr, size, 0);
        if (n >= 0) return n;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      }
      if (wait_for(sock_, wanted, deadline_) != Wait::Ready) return -1;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    while (true) {
      ssize_t n = 0;
      short wanted = POLLOUT;
      if (ssl_) {
        n = SSL_write(ssl_, ptr, int(std::min<size_t>(size, INT32_MAX)));
        if (n > 0) return n;
        int error = SSL_get_error(ssl_, int(n));
        if (error == SSL_ERROR_WANT_READ)
          wanted = POLLIN;
        else if (error != SSL_ERROR_WANT_WRITE)
          return -1;
      } else {
        n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
        if (n >= 0) return n;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      }
      if (wait_for(sock_, wanted, Clock::now() + limits_.write_timeout) != Wait::Ready) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip = address_text(address, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip = address_text(address, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  socket_t sock_;
  SSL* ssl_;
  const ConnectionLimits& limits_;
  Clock::time_point deadline_;
};

// The TLS handshake, within the request deadline like any first request.
SSL* accept_tls(SSL_CTX* context, socket_t sock, const ConnectionLimits& limits) {
  SSL* ssl = SSL_new(context);
  if (!ssl) return nullptr;
  SSL_set_fd(ssl, sock);
  auto until = Clock::now() + limits.request_read_deadline;
  while (true) {
    int result = SSL_accept(ssl);
    if (result == 1) return ssl;
    int error = SSL_get_error(ssl, result);
    short wanted = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (!wanted || wait_for(sock, wanted, until) != Wait::Ready) {
      SSL_free(ssl);
      return nullptr;
    }
  }
}

}  // namespace

BoundedServer::BoundedServer(ConnectionLimits limits, const std::string& tls_cert, const std::string& tls_key)
    : limits_(limits), tls_wanted_(!tls_cert.empty() && !tls_key.empty()) {
  // Answers announce how long an idle connection stays open ("Keep-Alive: timeout=N"); clients
  // retire theirs before that, so none sends a request on one just being closed.
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.idle_timeout).count());
  set_keep_alive_max_count(limits_.keep_alive_max_requests);
  if (!tls_wanted_) return;
  tls_ = SSL_CTX_new(TLS_server_method());
  if (!tls_) return;
  SSL_CTX_set_min_proto_version(tls_, TLS1_2_VERSION);
  SSL_CTX_set_mode(tls_, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (SSL_CTX_use_certificate_chain_file(tls_, tls_cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls_, tls_key.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(tls_) != 1) {
    SSL_CTX_free(tls_);
    tls_ = nullptr;
  }
}

BoundedServer::~BoundedServer() {
  if (tls_) SSL_CTX_free(tls_);
}

bool BoundedServer::is_valid() const { return !tls_wanted_ || tls_ != nullptr; }

bool BoundedServer::deepen_listen_backlog() {
  // Listening again on a listening socket sets its backlog anew.
  return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, limits_.listen_backlog) == 0;
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
  int flags = fcntl(sock, F_GETFL, 0);
  fcntl(sock, F_SETFL, flags | O_NONBLOCK);
  SSL* ssl = nullptr;
  bool served_all = false;
  if (!tls_ || (ssl = accept_tls(tls_, sock, limits_))) {
    DeadlineStream stream(sock, ssl, limits_);
    served_all = true;
    for (std::size_t served = 0; served < limits_.keep_alive_max_requests; ++served) {
      if (!is_running() || !stream.next_request_arrives()) break;
      stream.start_request();
      bool last = served + 1 == limits_.keep_alive_max_requests || !is_running();
      bool closed = false;
      if (!process_request(stream, last, closed, [](httplib::Request&) {})) {
        served_all = false;
        break;
      }
      if (closed) break;
    }
  }
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served_all;
}

}  // namespace standin
