#include "http/listener.h"

#include <chrono>
#include <thread>

#include "http/cors.h"
#include "http/exchange.h"

namespace standin {
namespace {

constexpr size_t kWorkerThreads = 64;  // hanging test requests each hold one
// Given to both the intake limits and the server's payload limit, so that a body the intake does
// not wait for is one the server refuses.
constexpr size_t kMaxBodyBytes = 8 * 1024 * 1024;
constexpr auto kHangLimit = std::chrono::minutes(10);

Json headers_json(const httplib::Request& req) {
  Json out = Json::object();
  for (const auto& [k, v] : req.headers) {
    std::string key;
    for (char c : k) key += char(std::tolower((unsigned char)c));
    if (key == "remote_addr" || key == "remote_port" || key == "local_addr" || key == "local_port") continue;
    // The right side runs before out[key] creates the entry, so contains still tells a first
    // header from a repeat: two Accept headers a and b become "a, b".
    out[key] = out.contains(key) ? out[key].get<std::string>() + ", " + v : v;
  }
  return out;
}

void answer_switch(const Switch& s, httplib::Response& res) {
  if (s.body) return send_json(res, s.status, *s.body);
  if (!s.raw_body.empty()) return send_text(res, s.status, s.raw_body, "text/html");
  send_json(res, s.status, Json{{"message", "standin switch answered " + std::to_string(s.status)}});
}

}  // namespace

Listener::Listener(App& app, std::string name, RouteFn route, bool cors)
    : app_(app), name_(std::move(name)), route_(std::move(route)), cors_(cors) {}

Listener::~Listener() { stop(); }

Result<int> Listener::bind(int port, const std::string& tls_cert, const std::string& tls_key) {
  tls_ = !tls_cert.empty() && !tls_key.empty();
  // Requests are read without a worker and slow or idle clients cut off at their deadlines, so
  // they cannot hold the workers.
  ConnectionLimits limits;
  limits.workers = kWorkerThreads;
  limits.max_body_bytes = kMaxBodyBytes;
  server_ = std::make_unique<BoundedServer>(limits, tls_cert, tls_key);
  if (!server_->is_valid()) return make_error(2, "listen", name_ + ": cannot load TLS certificate or key");

  server_->set_tcp_nodelay(true);
  // Rebinding a port that a previous run left in TIME_WAIT must work, and
  // two stand-ins must never share a port, so SO_REUSEADDR and no
  // SO_REUSEPORT (the library's default here is the reverse).
  server_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_->set_payload_max_length(kMaxBodyBytes);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
  // One pattern matches every path, so choosing by path is left to the route function. The library
  // sends HEAD to the Get handlers.
  for (const char* pattern : {".*"}) {
    server_->Get(pattern, handler);
    server_->Post(pattern, handler);
    server_->Put(pattern, handler);
    server_->Patch(pattern, handler);
    server_->Delete(pattern, handler);
    server_->Options(pattern, handler);
  }
  server_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    send_json(res, 500, Json{{"message", "internal error"}});
  });

  port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : port;
  if (port != 0 && !server_->bind_to_port("127.0.0.1", port)) port_ = -1;
  if (port_ <= 0) return make_error(2, "listen", name_ + ": cannot bind 127.0.0.1:" + std::to_string(port));
  server_->deepen_listen_backlog();
  return port_;
}

void Listener::start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

// The server must be told to stop before the join, or the join would wait for a loop that nobody
// ends. A second call, as from the destructor, finds no joinable thread.
void Listener::stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string Listener::url() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void Listener::serve(const httplib::Request& req, httplib::Response& res) {
  // Control requests skip the log and the switches, so reading the log does not add to it and no
  // switch can block the control paths.
  bool control = req.path.rfind("/__standin/", 0) == 0;
  if (cors_ && req.method == "OPTIONS") return answer_preflight(app_.config, req, res);
  size_t entry =
      control ? 0 : app_.log.arrived(name_, req.method, req.path, raw_query(req), headers_json(req), req.body);
  bool answered = false;
  if (!control) {
    if (auto s = app_.switches.take(name_, req.method, req.path)) {
      // Delay, hang and status combine in this order; with status 0 the request still reaches the
      // route afterwards.
      if (s->delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s->delay_ms));
      if (s->hang) app_.switches.hang(kHangLimit);
      if (s->status != 0) {
        answer_switch(*s, res);
        answered = true;
      }
    }
  }
  if (!answered) {
    try {
      route_(app_, req, res);
    } catch (const nlohmann::json::type_error& e) {
      // A JSON value of an unexpected type in the request (say, a text where a flag belongs).
      send_json(res, 400, Json{{"message", std::string("invalid value in request: ") + e.what()}});
    } catch (const std::exception& e) {
      send_json(res, 500, Json{{"message", std::string("internal error: ") + e.what()}});
    }
  }
  // Switch answers and errors get the headers too, so that a browser lets the page read them.
  if (cors_) add_cors_headers(app_.config, req, res);
  if (!control) app_.log.answered(entry, res.status);
}

}  // namespace standin
