#pragma once
// An HTTP(S) server on which slow or idle clients cannot hold the workers: every request must
// arrive whole within a deadline from its first byte, a connection that sends nothing is closed
// after a short wait, and the listen backlog is deep enough for bursts of test clients.
#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace standin {

struct ConnectionLimits {
  // From a request's first byte to its last (line, headers and body).
  std::chrono::milliseconds request_read_deadline{std::chrono::seconds(5)};
  // A new connection before its first request, or a kept-alive one between requests.
  std::chrono::milliseconds idle_timeout{std::chrono::seconds(2)};
  // One write of the response that the client does not take in.
  std::chrono::milliseconds write_timeout{std::chrono::seconds(5)};
  std::size_t keep_alive_max_requests = 1000;
  int listen_backlog = 512;
};

class BoundedServer final : public httplib::Server {
 public:
  // TLS when both files are given.
  explicit BoundedServer(ConnectionLimits limits, const std::string& tls_cert = "", const std::string& tls_key = "");
  ~BoundedServer() override;
  BoundedServer(const BoundedServer&) = delete;
  BoundedServer& operator=(const BoundedServer&) = delete;

  bool is_valid() const override;
  // After binding: the library listens with a backlog of 5.
  bool deepen_listen_backlog();

 private:
  // Every connection is served here, in place of the library's own loop, which has no deadline.
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
  bool tls_wanted_ = false;
  SSL_CTX* tls_ = nullptr;
};

}  // namespace standin
