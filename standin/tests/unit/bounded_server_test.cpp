// Slow and idle clients against the stand-in's server: 200 of them, far more than it has workers,
// and other clients' requests are still answered at once, while each of them is cut off at its
// deadline.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "http/bounded_server.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWorkers = 4;
constexpr int kHostileClients = 200;
// Requests of well-behaved clients meanwhile, one after another, and the longest any may wait.
constexpr int kOtherRequests = 10;
constexpr auto kPromptly = 1s;
// How long the hostile clients keep at it: far longer than any deadline below.
constexpr auto kHostilePeriod = 8s;
constexpr auto kDripInterval = 100ms;

ConnectionLimits small_limits() {
  ConnectionLimits limits;
  limits.request_read_deadline = 600ms;
  limits.idle_timeout = 300ms;
  limits.workers = kWorkers;
  return limits;
}

// A self-signed certificate for the TLS rows, made with the openssl command.
struct TestCertificate {
  TestCertificate() {
    dir = std::filesystem::temp_directory_path() / ("bounded-server-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=localhost"
        " -keyout '" +
        (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  ~TestCertificate() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

class Running {
 public:
  explicit Running(bool tls) {
    static TestCertificate certificate;
    server = tls ? std::make_unique<BoundedServer>(small_limits(), (certificate.dir / "cert.pem").string(),
                                                   (certificate.dir / "key.pem").string())
                 : std::make_unique<BoundedServer>(small_limits());
    EXPECT_TRUE(server->is_valid());
    server->Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    port = server->bind_to_any_port("127.0.0.1");
    EXPECT_TRUE(server->deepen_listen_backlog());
    thread = std::thread([this] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(1ms);
  }
  ~Running() {
    server->stop();
    thread.join();
  }
  std::unique_ptr<BoundedServer> server;
  int port = 0;
  std::thread thread;
};

int connect_to(int port) {
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  EXPECT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return sock;
}

// Whether the server has closed the connection (reading what it may have answered first).
bool closed_by_server(int sock) {
  pollfd fd{sock, POLLIN, 0};
  if (::poll(&fd, 1, 0) <= 0) return false;
  char buffer[4096];
  ssize_t n = ::recv(sock, buffer, sizeof buffer, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// What a well-behaved client gets for "/ok".
httplib::Result ask_ok(bool tls, int port) {
  if (tls) {
    httplib::SSLClient client("127.0.0.1", port);
    client.enable_server_certificate_verification(false);
    client.set_read_timeout(10s);
    return client.Get("/ok");
  }
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(10s);
  return client.Get("/ok");
}

// One hostile client: `opening` at once, then `drip` a byte at a time, until the server closes
// the connection or the hostile period is over.
struct Hostile {
  std::string opening;
  std::string drip;  // repeated; empty for a silent client
};

struct Row {
  const char* name;
  bool tls;
  Hostile client;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class SlowClients : public ::testing::TestWithParam<Row> {};

TEST_P(SlowClients, CannotStarveOthersAndAreCutOffAtTheirDeadline) {
  ::signal(SIGPIPE, SIG_IGN);
  const Row& row = GetParam();
  Running running(row.tls);
  std::atomic<bool> stop{false};
  std::atomic<int> cut_off{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kHostileClients; ++i) {
    clients.emplace_back([&] {
      int sock = connect_to(running.port);
      if (!row.client.opening.empty()) ::send(sock, row.client.opening.data(), row.client.opening.size(), MSG_NOSIGNAL);
      auto until = Clock::now() + kHostilePeriod;
      for (std::size_t at = 0; !stop && Clock::now() < until; ++at) {
        if (closed_by_server(sock)) {
          ++cut_off;
          break;
        }
        if (!row.client.drip.empty()) {
          char byte = row.client.drip[at % row.client.drip.size()];
          if (::send(sock, &byte, 1, MSG_NOSIGNAL) < 0) {
            ++cut_off;
            break;
          }
        }
        std::this_thread::sleep_for(kDripInterval);
      }
      ::close(sock);
    });
  }
  std::this_thread::sleep_for(100ms);  // all of them connected and holding on

  for (int request = 0; request < kOtherRequests; ++request) {
    auto started = Clock::now();
    httplib::Result answer = ask_ok(row.tls, running.port);
    auto waited = Clock::now() - started;
    ASSERT_TRUE(answer) << row.name << ", request " << request << ": " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->body, "ok") << row.name;
    // Served without waiting for any slow client's deadline.
    EXPECT_LT(waited, kPromptly) << row.name << ", request " << request;
  }

  auto deadline = Clock::now() + kHostilePeriod;
  while (cut_off < kHostileClients && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(cut_off, kHostileClients) << row.name << ": every slow client was cut off";
  stop = true;
  for (auto& client : clients) client.join();
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, SlowClients,
    ::testing::Values(Row{"silent connections", false, {"", ""}},
                      Row{"a request line dripped a byte at a time", false, {"G", "ET /ok HTTP/1.1"}},
                      Row{"headers that never end", false, {"GET /ok HTTP/1.1\r\nHost: x\r\n", "X-Slow: 1\r\n"}},
                      Row{"a body that never arrives",
                          false,
                          {"POST /ok HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", "x"}},
                      Row{"a kept-alive connection gone quiet", false, {"GET /ok HTTP/1.1\r\nHost: x\r\n\r\n", ""}},
                      Row{"TLS connections that never say hello", true, {"", ""}},
                      Row{"a TLS hello dripped a byte at a time", true, {"\x16\x03\x01", "\x02"}}),
    [](const auto& info) { return case_name(info.param.name); });

}  // namespace
}  // namespace standin
