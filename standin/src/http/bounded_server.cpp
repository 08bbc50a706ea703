#include "http/bounded_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace standin {
namespace {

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

// One connection, plain or TLS, on a non-blocking socket, for one request: it reads first what
// the intake has received, then waits on the socket at most until the request's deadline; every
// write waits at most the write timeout.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(Connection& connection, const ConnectionLimits& limits) : connection_(connection), limits_(limits) {}

  // What was received and not read by the request: the start of the next one.
  std::string unread() const { return connection_.received.substr(read_); }

  bool is_readable() const override {
    return read_ < connection_.received.size() || (connection_.ssl && SSL_pending(connection_.ssl) > 0) ||
           wait_for(connection_.sock, POLLIN, connection_.deadline) == Wait::Ready;
  }
  bool is_writable() const override {
    return wait_for(connection_.sock, POLLOUT, Clock::now() + limits_.write_timeout) == Wait::Ready;
  }

  ssize_t read(char* ptr, size_t size) override {
    if (read_ < connection_.received.size()) {
      size_t n = std::min(size, connection_.received.size() - read_);
      std::memcpy(ptr, connection_.received.data() + read_, n);
      read_ += n;
      return ssize_t(n);
    }
    while (true) {
      ssize_t n = 0;
      short wanted = POLLIN;
      if (connection_.ssl) {
        ERR_clear_error();  // the thread's queue may hold another connection's errors
        n = SSL_read(connection_.ssl, ptr, int(std::min<size_t>(size, INT32_MAX)));
        if (n > 0) return n;
        int error = SSL_get_error(connection_.ssl, int(n));
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        if (error == SSL_ERROR_WANT_WRITE)
          wanted = POLLOUT;
        else if (error != SSL_ERROR_WANT_READ)
          return -1;
      } else {
        n = ::recv(connection_.sock, ptr, size, 0);
        if (n >= 0) return n;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      }
      if (wait_for(connection_.sock, wanted, connection_.deadline) != Wait::Ready) return -1;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    while (true) {
      ssize_t n = 0;
      short wanted = POLLOUT;
      if (connection_.ssl) {
        ERR_clear_error();
        n = SSL_write(connection_.ssl, ptr, int(std::min<size_t>(size, INT32_MAX)));
        if (n > 0) return n;
        int error = SSL_get_error(connection_.ssl, int(n));
        if (error == SSL_ERROR_WANT_READ)
          wanted = POLLIN;
        else if (error != SSL_ERROR_WANT_WRITE)
          return -1;
      } else {
        n = ::send(connection_.sock, ptr, size, MSG_NOSIGNAL);
        if (n >= 0) return n;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      }
      if (wait_for(connection_.sock, wanted, Clock::now() + limits_.write_timeout) != Wait::Ready) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(connection_.sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      ip = address_text(address, port);
    }
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(connection_.sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      ip = address_text(address, port);
    }
  }
  socket_t socket() const override { return connection_.sock; }

 private:
  Connection& connection_;
  const ConnectionLimits& limits_;
  std::size_t read_ = 0;
};

}  // namespace

// The library's task queue for accepted connections: each goes to the intake at once, on the
// accepting thread; whole requests go to the workers. Made when the server starts listening and
// shut down when it stops.
class BoundedServer::Serving final : public httplib::TaskQueue {
 public:
  explicit Serving(BoundedServer& server)
      : server_(server),
        workers_(server.limits_.workers),
        intake_(server.limits_, server.tls_, [this](std::unique_ptr<Connection> connection) {
          // Held by the job, so that a job the stopping pool never runs still closes it.
          auto whole = std::make_shared<std::unique_ptr<Connection>>(std::move(connection));
          workers_.enqueue([this, whole] { server_.serve(std::move(*whole)); });
        }) {
    server_.serving_ = this;
  }

  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {
    // The workers finish what they serve (kept-alive connections are then closed, the server no
    // longer running); the intake closes the connections still waiting.
    workers_.shutdown();
    server_.serving_ = nullptr;
  }

  void add(std::unique_ptr<Connection> connection) { intake_.add(std::move(connection)); }

 private:
  BoundedServer& server_;
  httplib::ThreadPool workers_;
  ConnectionIntake intake_;
};

BoundedServer::BoundedServer(ConnectionLimits limits, const std::string& tls_cert, const std::string& tls_key)
    : limits_(limits), tls_wanted_(!tls_cert.empty() && !tls_key.empty()) {
  new_task_queue = [this] { return new Serving(*this); };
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
  auto connection = std::make_unique<Connection>();
  connection->sock = sock;
  if (serving_) serving_->add(std::move(connection));
  return true;
}

void BoundedServer::serve(std::unique_ptr<Connection> connection) {
  DeadlineStream stream(*connection, limits_);
  bool last = connection->served + 1 >= limits_.keep_alive_max_requests || !is_running();
  bool closed = false;
  bool answered = process_request(stream, last, closed, [](httplib::Request&) {});
  ++connection->served;
  if (!answered || closed || last || !is_running() || !serving_) return;  // closed with it
  connection->received = stream.unread();
  serving_->add(std::move(connection));
}

}  // namespace standin
