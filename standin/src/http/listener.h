#pragma once
// One loopback listener (HTTP or HTTPS) around a route function, with the request log, the test
// switches and, for the account service, CORS.
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/app.h"
#include "core/result.h"
#include "http/bounded_server.h"

namespace standin {

using RouteFn = std::function<void(App&, const httplib::Request&, httplib::Response&)>;

class Listener {
 public:
  Listener(App& app, std::string name, RouteFn route, bool cors);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds 127.0.0.1:port (0 picks one); TLS when both files are given.
  Result<int> bind(int port, const std::string& tls_cert, const std::string& tls_key);
  void start();
  void stop();
  std::string url() const;
  const std::string& name() const { return name_; }

 private:
  void serve(const httplib::Request& req, httplib::Response& res);

  App& app_;
  std::string name_;
  RouteFn route_;
  bool cors_;
  bool tls_ = false;
  int port_ = 0;
  std::unique_ptr<BoundedServer> server_;
  std::thread thread_;
};

}  // namespace standin
