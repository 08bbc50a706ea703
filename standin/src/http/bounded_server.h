#pragma once
// An HTTP(S) server on which slow or idle clients cannot hold the workers: every connection's next
// request is read on one thread of its own (ConnectionIntake) and goes to a worker only once it
// has arrived whole; every request must arrive within a deadline from its first byte, a connection
// that sends nothing is closed after a short wait, and the listen backlog is deep enough for bursts
// of test clients.
#include <httplib.h>
#include <openssl/ssl.h>

#include <memory>
#include <string>

#include "http/connection_intake.h"

namespace standin {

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
  class Serving;

  // Every accepted connection arrives here, in place of the library's own loop, which has no
  // deadline: it goes to the intake.
  bool process_and_close_socket(socket_t sock) override;
  // On a worker: one whole request answered; the connection then waits for its next one in the
  // intake, or is closed.
  void serve(std::unique_ptr<Connection> connection);

  ConnectionLimits limits_;
  bool tls_wanted_ = false;
  SSL_CTX* tls_ = nullptr;
  Serving* serving_ = nullptr;  // while the server listens
};

}  // namespace standin
