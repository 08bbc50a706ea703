#pragma once
// Reads every connection's next request on one thread, without a worker: only a connection whose
// request has arrived whole goes to a worker, so slow or idle clients hold no worker however many
// there are.
#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

struct ConnectionLimits {
  // From a request's first byte to its last (line, headers and body); a TLS handshake too.
  std::chrono::milliseconds request_read_deadline{std::chrono::seconds(5)};
  // A new connection before its first request, or a kept-alive one between requests.
  std::chrono::milliseconds idle_timeout{std::chrono::seconds(2)};
  // One write of the response that the client does not take in.
  std::chrono::milliseconds write_timeout{std::chrono::seconds(5)};
  std::size_t keep_alive_max_requests = 1000;
  int listen_backlog = 512;
  // Workers that serve whole requests (a handler held by a test switch holds one).
  std::size_t workers = 64;
  // A request's head without its end past this is handed on, for the server to refuse.
  std::size_t max_head_bytes = 64 * 1024;
  // A body announced past this is not waited for: the server refuses it from the head.
  std::size_t max_body_bytes = 8 * 1024 * 1024;
};

using Clock = std::chrono::steady_clock;

// One client connection: its socket, its TLS session, and what it has sent that no request has
// read yet.
struct Connection {
  socket_t sock = INVALID_SOCKET;
  SSL* ssl = nullptr;
  bool handshaken = false;
  std::string received;
  bool request_started = false;
  Clock::time_point deadline;
  std::size_t served = 0;
  short wanted = 0;  // what the socket is waited on for (EPOLLIN or EPOLLOUT)

  ~Connection();
};

class ConnectionIntake {
 public:
  using Ready = std::function<void(std::unique_ptr<Connection>)>;

  // `ready` gets each connection whose next request has arrived whole, on the intake's thread.
  ConnectionIntake(const ConnectionLimits& limits, SSL_CTX* tls, Ready ready);
  // Closes every connection still waiting for its request.
  ~ConnectionIntake();
  ConnectionIntake(const ConnectionIntake&) = delete;
  ConnectionIntake& operator=(const ConnectionIntake&) = delete;

  // A new connection, or a kept-alive one after its response; any thread. Closed at once when the
  // intake is stopping.
  void add(std::unique_ptr<Connection> connection);

 private:
  enum class Step { Wait, Ready, Drop };

  void run();
  void take_arriving();
  Step advance(Connection& connection);
  void watch(Connection& connection, bool added);

  const ConnectionLimits limits_;
  SSL_CTX* tls_;
  Ready ready_;
  int epoll_ = -1;
  int wake_ = -1;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> arriving_;
  bool stopping_ = false;
  std::map<socket_t, std::unique_ptr<Connection>> waiting_;  // the intake's thread only
  std::thread thread_;                                       // last: it starts once everything above exists
};

}  // namespace standin
