// The HTTP service end to end against local servers: one HTTPS server that
// the scope admits (its certificate from a test authority), and plain and
// HTTPS servers that count every request, to show refused URLs send none.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/app_builder.h"
#include "shell/services/http/body_stream.h"
#include "shell/services/http/http_service.h"
#include "test_runtime.h"
#include "test_tls.h"

namespace veltrano {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Limits of the test servers' waits, so a broken client cannot hang them.
constexpr auto SERVER_WAIT_LIMIT = 10s;

class Servers {
 public:
  Servers() : https(test::test_certificates().certificate.c_str(), test::test_certificates().key.c_str()) {
    auto count = [this](const httplib::Request&, const httplib::Response&) { ++requests; };
    https.set_logger(count);
    plain.set_logger(count);
    https.Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("X-Test", "yes");
      response.set_content("hello world, " + request.get_header_value("X-Client"), "text/plain");
    });
    https.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.status = 201;
      response.set_content(request.method + " " + request.get_header_value("Content-Type") + " " + request.body,
                           "text/plain");
    });
    https.Get("/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    https.Get("/stream", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        sink.write("first piece;", 12);
        // The rest only once the client has read the first piece.
        std::unique_lock lock(mutex);
        wake.wait_for(lock, SERVER_WAIT_LIMIT, [this] { return release; });
        sink.write("second piece", 12);
        sink.done();
        return true;
      });
    });
    https.Get("/endless", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        auto until = std::chrono::steady_clock::now() + SERVER_WAIT_LIMIT;
        while (std::chrono::steady_clock::now() < until && sink.is_writable() && sink.write("tick;", 5)) {
          std::this_thread::sleep_for(20ms);
        }
        endless_stopped = true;
        return false;
      });
    });
    https.Get("/set-cookie", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "session=abc123; Max-Age=3600; Path=/; Secure; HttpOnly");
      response.set_content("set", "text/plain");
    });
    https.Get("/show-cookie", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.get_header_value("Cookie"), "text/plain");
    });
    https.Get("/away", [this](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("http://127.0.0.1:" + std::to_string(plain_port) + "/hello");
    });
    https.Get("/inside", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/hello");
    });
    plain.Get("/hello", [](const httplib::Request&, httplib::Response& response) { response.set_content("plain", "text/plain"); });
    https_port = https.bind_to_any_port("127.0.0.1");
    plain_port = plain.bind_to_any_port("127.0.0.1");
    threads.emplace_back([this] { https.listen_after_bind(); });
    threads.emplace_back([this] { plain.listen_after_bind(); });
  }
  ~Servers() {
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    wake.notify_all();
    https.stop();
    plain.stop();
    for (auto& thread : threads) thread.join();
  }
  void release_stream() {
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    wake.notify_all();
  }
  std::string base() const { return "https://localhost:" + std::to_string(https_port); }

  httplib::SSLServer https;
  httplib::Server plain;
  int https_port = 0;
  int plain_port = 0;
  std::atomic<int> requests{0};
  std::atomic<bool> endless_stopped{false};
  std::mutex mutex;
  std::condition_variable wake;
  bool release = false;
  std::vector<std::thread> threads;
};

// Tables like the application's, but admitting the test server's host.
context::AccessAuthority authority_for(const std::string& host) {
  context::AccessTables tables;
  std::uint64_t id = 1;
  for (const char* command : {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"}) {
    tables.command_scopes[id] = context::CommandScope{{json{{"url", "https://" + host + "/*"}}}, {}};
    tables.allowed[std::string("plugin:http|") + command].push_back(
        context::CommandEntry{context::ExecutionContext{true, ""}, {"main"}, {}, id++});
  }
  return context::AccessAuthority(tables);
}

class Http : public ::testing::Test {
 protected:
  Http() : runtime(dir.path()), authority(authority_for("localhost:" + std::to_string(servers.https_port))) {
    restart_service();
  }

  void restart_service() {
    service = std::make_unique<shell::HttpService>(shell::HttpOptions{test::test_certificates().ca.string()});
    service->attach(runtime);
    bridge = std::make_unique<shell::CommandBridge>(std::vector<shell::Service*>{service.get()}, shell::CommandHandler{},
                                                    shell::access_check_for(authority));
  }

  test::Answer command(const std::string& name, json args) {
    return test::dispatch(runtime, *bridge, "plugin:http|" + name, std::move(args));
  }
  test::Answer fetch(const std::string& url, json extra = json::object()) {
    json config = {{"method", "GET"}, {"url", url}, {"headers", json::array()}};
    config.update(extra);
    return command("fetch", {{"clientConfig", config}});
  }
  // fetch + fetch_send; the head.
  json send(const std::string& url, json extra = json::object()) {
    auto rid = fetch(url, std::move(extra));
    EXPECT_TRUE(rid.ok) << rid.text();
    auto head = command("fetch_send", {{"rid", rid.value}});
    EXPECT_TRUE(head.ok) << head.text();
    return head.value;
  }
  std::string read_all(const json& rid) {
    std::string body;
    for (int i = 0; i < 1000; ++i) {
      auto piece = command("fetch_read_body", {{"rid", rid}});
      EXPECT_TRUE(piece.ok) << piece.text();
      if (!piece.ok || piece.value["done"].get<bool>()) break;
      body += *shell::base64_decode(piece.value["data"].get<std::string>());
    }
    return body;
  }

  Servers servers;
  test::TempDir dir;
  test::TestRuntime runtime;
  context::AccessAuthority authority;
  std::unique_ptr<shell::HttpService> service;
  std::unique_ptr<shell::CommandBridge> bridge;
};

TEST_F(Http, AnswersStatusHeadersAndBodyOfGetAndPost) {
  auto head = send(servers.base() + "/hello", {{"headers", json::array({json::array({"X-Client", "veltrano"})})}});
  EXPECT_EQ(head["status"], 200);
  EXPECT_EQ(head["statusText"], "OK");
  EXPECT_EQ(head["url"], servers.base() + "/hello");
  EXPECT_NE(head["headers"].dump().find(R"(["X-Test","yes"])"), std::string::npos) << head["headers"];
  EXPECT_EQ(read_all(head["rid"]), "hello world, veltrano");

  auto posted = send(servers.base() + "/echo", {{"method", "POST"},
                                                {"headers", json::array({json::array({"Content-Type", "application/json"})})},
                                                {"data", shell::base64_encode(R"({"max_tokens":1})")}});
  EXPECT_EQ(posted["status"], 201);
  EXPECT_EQ(read_all(posted["rid"]), R"(POST application/json {"max_tokens":1})");

  auto missing = send(servers.base() + "/missing");
  EXPECT_EQ(missing["status"], 404);
  EXPECT_EQ(missing["statusText"], "Not Found");
  EXPECT_EQ(read_all(missing["rid"]), "");

  auto redirected = send(servers.base() + "/inside");
  EXPECT_EQ(redirected["url"], servers.base() + "/hello");
  EXPECT_EQ(read_all(redirected["rid"]), "hello world, ");
}

TEST_F(Http, HandsTheBodyOverPieceByPieceAsItArrives) {
  auto head = send(servers.base() + "/stream");
  auto first = command("fetch_read_body", {{"rid", head["rid"]}});
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(*shell::base64_decode(first.value["data"].get<std::string>()), "first piece;");
  servers.release_stream();
  EXPECT_EQ(read_all(head["rid"]), "second piece");
  EXPECT_FALSE(command("fetch_read_body", {{"rid", head["rid"]}}).ok) << "a finished body is forgotten";
}

TEST_F(Http, CancelStopsARequestBeforeSendingAndABodyWhileReading) {
  auto rid = fetch(servers.base() + "/hello");
  int before = servers.requests;
  EXPECT_TRUE(command("fetch_cancel", {{"rid", rid.value}}).ok);
  EXPECT_EQ(command("fetch_send", {{"rid", rid.value}}).text(), "no request with id " + rid.value.dump());
  EXPECT_EQ(servers.requests, before);

  auto head = send(servers.base() + "/endless");
  ASSERT_TRUE(command("fetch_read_body", {{"rid", head["rid"]}}).ok);
  EXPECT_TRUE(command("fetch_cancel_body", {{"rid", head["rid"]}}).ok);
  EXPECT_FALSE(command("fetch_read_body", {{"rid", head["rid"]}}).ok);
  for (int i = 0; i < 500 && !servers.endless_stopped; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(servers.endless_stopped) << "the server saw the connection end";
}

TEST_F(Http, RefusesUrlsOutsideTheScopeWithoutSendingAnything) {
  std::string port = std::to_string(servers.https_port);
  std::string plain_port = std::to_string(servers.plain_port);
  const char* paths[] = {"/hello", "/hello?x=1&y=2", "/v1/chat/completions#frag", "/"};
  for (const char* path : paths) {
    EXPECT_TRUE(fetch(servers.base() + path).ok) << path;
  }
  const std::string refused[] = {
      "http://localhost:" + plain_port + "/hello",        // another scheme (and port)
      "http://localhost:" + port + "/hello",              // the admitted port, but http
      "https://sub.localhost:" + port + "/hello",         // a sub-domain
      "https://127.0.0.1:" + port + "/hello",             // the same machine under another name
      "https://localhost:" + plain_port + "/hello",       // another port
      "https://localhost.:" + port + "/hello",
      "https://localhost:" + port + "@127.0.0.1:" + plain_port + "/hello",
  };
  for (const std::string& url : refused) {
    auto answer = fetch(url);
    EXPECT_FALSE(answer.ok) << url;
    EXPECT_EQ(answer.text(), "url not allowed on the configured scope: " + url);
  }
  EXPECT_EQ(servers.requests, 0) << "no request reached a server";

  auto head = fetch(servers.base() + "/away");
  auto answer = command("fetch_send", {{"rid", head.value}});
  EXPECT_EQ(answer.text(), "url not allowed on the configured scope: http://127.0.0.1:" + plain_port + "/hello");
  EXPECT_EQ(servers.requests, 1) << "the redirect was not followed";
}

TEST_F(Http, KeepsCookiesInTheCacheDirectoryAcrossARestart) {
  auto set = send(servers.base() + "/set-cookie");
  EXPECT_EQ(read_all(set["rid"]), "set");
  std::ifstream file(dir.path() / "cache" / ".cookies");
  std::stringstream text;
  text << file.rdbuf();
  json stored = json::parse(text.str());
  ASSERT_EQ(stored["cookies"].size(), 1u) << text.str();
  EXPECT_EQ(stored["cookies"][0]["name"], "session");
  EXPECT_EQ(stored["cookies"][0]["value"], "abc123");
  EXPECT_EQ(stored["cookies"][0]["httpOnly"], true);

  restart_service();
  auto shown = send(servers.base() + "/show-cookie");
  EXPECT_EQ(read_all(shown["rid"]), "session=abc123");
}

TEST_F(Http, ReportsConnectionAndTrustFailuresAsErrors) {
  // The same server without the test authority is not trusted.
  auto untrusting = std::make_unique<shell::HttpService>(shell::HttpOptions{""});
  untrusting->attach(runtime);
  shell::CommandBridge bridge_without_ca({untrusting.get()}, {}, shell::access_check_for(authority));
  json config = {{"method", "GET"}, {"url", servers.base() + "/hello"}};
  auto rid = test::dispatch(runtime, bridge_without_ca, "plugin:http|fetch", {{"clientConfig", config}});
  auto head = test::dispatch(runtime, bridge_without_ca, "plugin:http|fetch_send", {{"rid", rid.value}});
  EXPECT_FALSE(head.ok);
  EXPECT_NE(head.text().find("certificate"), std::string::npos) << head.text();

  auto invalid = fetch("not a url");
  EXPECT_FALSE(invalid.ok);
  EXPECT_FALSE(fetch(servers.base() + "/hello", {{"method", "GE T"}}).ok);
  EXPECT_FALSE(fetch(servers.base() + "/hello", {{"headers", json::array({json::array({"X-Bad", "a\r\nInjected: 1"})})}}).ok);
}

}  // namespace
}  // namespace veltrano
