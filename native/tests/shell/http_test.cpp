// The HTTP service end to end against local servers: one HTTPS server that
// the scope admits (its certificate from a test authority), and plain and
// HTTPS servers that count every request, to show refused URLs send none.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "shell/app_builder.h"
#include "shell/services/http/body_stream.h"
#include "shell/services/http/http_service.h"
#include "shell/task_pool.h"
#include "test_runtime.h"
#include "test_tls.h"

namespace veltrano {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Limits of the test servers' waits, so a broken client cannot hang them.
constexpr auto SERVER_WAIT_LIMIT = 10s;
// A body many times what a transfer may hold unread.
constexpr std::size_t LARGE_BODY_BYTES = 8 * shell::BodyStream::BUFFER_LIMIT_BYTES;
// Upper bound of one write of the large body; the last write is shorter when less than this is
// left.
constexpr std::size_t LARGE_CHUNK_BYTES = 64 * 1024;

// The large body's byte at `offset`: lost, doubled or reordered pieces show.
char large_byte(std::size_t offset) { return static_cast<char>((offset * 31 + offset / 4093) % 251); }

// An HTTPS and a plain server on loopback, each listening on its own thread. Handlers run on the
// servers' threads while the test reads the results, hence atomics for the counters and flags, and
// a mutex with a condition variable for the one event the test triggers. The handlers hold `this`,
// so the object must not go away before the threads are joined.
class Servers {
 public:
  // The order matters: handlers and loggers are registered before any thread listens, and both
  // ports are bound before the threads start, so the ports are final when the constructor returns.
  Servers() : https(test::test_certificates().certificate.c_str(), test::test_certificates().key.c_str()) {
    // One counter for both servers, so a test that expects no request has a single number to look
    // at.
    auto count = [this](const httplib::Request&, const httplib::Response&) { ++requests; };
    https.set_logger(count);
    plain.set_logger(count);
    https.Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("X-Test", "yes");
      response.set_content("hello world, " + request.get_header_value("X-Client"), "text/plain");
    });
    // Puts method, content type and body into one text, so a single comparison checks all three;
    // status 201 differs from the default 200, which shows that the client passes on the server's
    // own status.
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
        // The predicate makes a release that came before the wait count as well. When the limit
        // runs out the handler goes on and sends the rest, so a test that never releases is
        // delayed, not hung.
        wake.wait_for(lock, SERVER_WAIT_LIMIT, [this] { return release; });
        sink.write("second piece", 12);
        sink.done();
        return true;
      });
    });
    https.Get("/endless", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        auto until = std::chrono::steady_clock::now() + SERVER_WAIT_LIMIT;
        // A write fails once the client has closed the connection, which ends the loop early;
        // otherwise the time limit ends it.
        while (std::chrono::steady_clock::now() < until && sink.is_writable() && sink.write("tick;", 5)) {
          std::this_thread::sleep_for(20ms);
        }
        // Also reached when the limit runs out, so a test that takes this as proof of a closed
        // connection has to look well before the 10 s are over.
        endless_stopped = true;
        return false;
      });
    });
    https.Get("/drip", [this](const httplib::Request&, httplib::Response& response) {
      // Not compressible, so each byte goes out as it is written.
      response.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        // A byte now and then: never slow enough to count as stalled.
        auto until = std::chrono::steady_clock::now() + SERVER_WAIT_LIMIT;
        // One byte every 200 ms is about five bytes a second, steady enough that just a limit on
        // the whole transfer can end it.
        while (std::chrono::steady_clock::now() < until && sink.is_writable() && sink.write("d", 1)) {
          std::this_thread::sleep_for(200ms);
        }
        drip_stopped = true;
        return false;
      });
    });
    https.Get("/hang", [this](const httplib::Request&, httplib::Response& response) {
      // Counted before the wait, so a test can tell that a request has reached the server although
      // no answer has been given.
      ++hanging;
      std::unique_lock lock(mutex);
      wake.wait_for(lock, SERVER_WAIT_LIMIT, [this] { return release; });
      response.set_content("late", "text/plain");
    });
    https.Get("/large", [this](const httplib::Request&, httplib::Response& response) {
      // With a known length, httplib calls the provider again and again with a growing offset
      // until the whole length is written. Each call computes its bytes from the offset, so no
      // state is kept between calls.
      response.set_content_provider(LARGE_BODY_BYTES, "application/octet-stream",
                                    [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      // Near the end the remainder is smaller than a chunk: with
                                      // 1000 bytes left the chunk is 1000 bytes, so the body does
                                      // not run past its declared length.
                                      std::string chunk(std::min(LARGE_CHUNK_BYTES, LARGE_BODY_BYTES - offset), '\0');
                                      for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = large_byte(offset + i);
                                      if (!sink.write(chunk.data(), chunk.size())) {
                                        large_stopped = true;
                                        return false;
                                      }
                                      return true;
                                    });
    });
    https.Get("/set-cookie", [](const httplib::Request&, httplib::Response& response) {
      // Max-Age gives the cookie an expiry an hour ahead, which makes it a persistent cookie and
      // not one that ends with the session; Secure ties it to HTTPS, which the server that reads
      // it back speaks.
      response.set_header("Set-Cookie", "session=abc123; Max-Age=3600; Path=/; Secure; HttpOnly");
      response.set_content("set", "text/plain");
    });
    // Answers with the Cookie header as it came in, or with an empty body when the client sent
    // none.
    https.Get("/show-cookie", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.get_header_value("Cookie"), "text/plain");
    });
    https.Get("/away", [this](const httplib::Request&, httplib::Response& response) {
      // The port is read when the request arrives. It must not be copied while the handler is
      // registered, because plain_port is still 0 at that point.
      response.set_redirect("http://127.0.0.1:" + std::to_string(plain_port) + "/hello");
    });
    https.Get("/inside", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/hello"); });
    plain.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("plain", "text/plain");
    });
    // Binding apart from listening makes the system-chosen port known here, before a thread blocks
    // in the listen call.
    https_port = https.bind_to_any_port("127.0.0.1");
    plain_port = plain.bind_to_any_port("127.0.0.1");
    threads.emplace_back([this] { https.listen_after_bind(); });
    threads.emplace_back([this] { plain.listen_after_bind(); });
    // A stop before the listening has begun would be missed, and the join hang.
    while (!https.is_running() || !plain.is_running()) std::this_thread::sleep_for(1ms);
  }
  // Waiting handlers are released before the servers stop. Otherwise the joins would last until
  // those handlers reached their own 10 s limit.
  ~Servers() {
    {
      // The flag is changed under the mutex so that the change cannot fall between a handler's
      // check of it and its going to sleep, which would lose the notification.
      std::lock_guard lock(mutex);
      release = true;
    }
    wake.notify_all();
    https.stop();
    plain.stop();
    for (auto& thread : threads) thread.join();
  }
  // Lets /stream send its second piece and /hang answer. The release is for good: requests that
  // come to these paths later no longer wait.
  void release_stream() {
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    wake.notify_all();
  }
  // Uses the name localhost and not the address, since the scope of these tests is matched against
  // the host as written in the URL.
  std::string base() const { return "https://localhost:" + std::to_string(https_port); }

  httplib::SSLServer https;
  httplib::Server plain;
  int https_port = 0;
  int plain_port = 0;
  std::atomic<int> requests{0};
  std::atomic<bool> endless_stopped{false};
  std::atomic<bool> large_stopped{false};
  std::atomic<bool> drip_stopped{false};
  std::atomic<int> hanging{0};
  std::mutex mutex;
  std::condition_variable wake;
  // Guarded by `mutex`; goes from false to true once and is not reset.
  bool release = false;
  std::vector<std::thread> threads;
};

// Tables like the application's, but admitting the test server's host.
context::AccessAuthority authority_for(const std::string& host) {
  // Scope and permission are tied together by a number: the scope is stored under `id`, and the
  // entry that allows the command carries the same `id`. So fetch gets 1, fetch_cancel 2, and so
  // on up to fetch_cancel_body with 5.
  context::AccessTables tables;
  std::uint64_t id = 1;
  for (const char* command : {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"}) {
    // The scope has to be stored before the entry is added, as the increment happens while the
    // entry is built; the other way round the entry would point at the wrong scope.
    tables.command_scopes[id] = context::CommandScope{{json{{"url", "https://" + host + "/*"}}}, {}};
    tables.allowed[std::string("plugin:http|") + command].push_back(
        context::CommandEntry{context::ExecutionContext{true, ""}, {"main"}, {}, id++});
  }
  return context::AccessAuthority(tables);
}

// Drives the service through the same command bridge and access check as a page would. The members
// depend on one another in declaration order: the authority needs the server's port and the
// runtime needs the directory. Destruction runs backwards, so the bridge goes before the service
// it points to, and the service before the runtime and the servers.
class Http : public ::testing::Test {
 protected:
  Http() : runtime(dir.path()), authority(authority_for("localhost:" + std::to_string(servers.https_port))) {
    restart_service();
  }

  static shell::HttpOptions trusting_options() { return shell::HttpOptions{test::test_certificates().ca.string()}; }

  // Replaces the service and then the bridge, on the same runtime and directory, so what the old
  // service left on disk is there for the new one. The new service is built first, and the
  // assignment then destroys the old one. Until the bridge is replaced too it holds a pointer to
  // the destroyed service, so no command may be dispatched in between.
  void restart_service(shell::HttpOptions options = trusting_options()) {
    service = std::make_unique<shell::HttpService>(std::move(options));
    service->attach(runtime);
    bridge = std::make_unique<shell::CommandBridge>(std::vector<shell::Service*>{service.get()},
                                                    shell::CommandHandler{}, shell::access_check_for(authority));
  }

  test::Answer command(const std::string& name, json args) {
    return test::dispatch(runtime, *bridge, "plugin:http|" + name, std::move(args));
  }
  // Registers a request and answers with its id; the sending is left to fetch_send. Keys in
  // `extra` replace the defaults, so {"method": "POST"} turns the GET into a POST and leaves the
  // URL as it is.
  test::Answer fetch(const std::string& url, json extra = json::object()) {
    json config = {{"method", "GET"}, {"url", url}, {"headers", json::array()}};
    config.update(extra);
    return command("fetch", {{"clientConfig", config}});
  }
  // fetch + fetch_send; the head.
  json send(const std::string& url, json extra = json::object()) {
    auto rid = fetch(url, std::move(extra));
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. After a failure the function therefore runs on.
    EXPECT_TRUE(rid.ok) << rid.text();
    auto head = command("fetch_send", {{"rid", rid.value}});
    EXPECT_TRUE(head.ok) << head.text();
    return head.value;
  }
  // An answer that arrives later, from whichever thread gives it.
  struct Later {
    // Set after `answer` is written, so a thread that reads true here may read `answer` without a
    // lock.
    std::atomic<bool> done{false};
    test::Answer answer;
  };
  // fetch + fetch_send, without waiting for the head.
  std::shared_ptr<Later> send_later(const std::string& url) {
    auto rid = fetch(url);
    auto later = std::make_shared<Later>();
    // The responder shares ownership of the result, so an answer that comes after the test has
    // dropped its own pointer still has somewhere to go.
    shell::Responder responder([later](const shell::Reply& reply) {
      // Must stay ahead of the store to `done`; swapped, a reader could see `done` and a
      // half-written answer.
      later->answer = test::Answer{reply.ok, reply.value, reply.code};
      later->done = true;
    });
    shell::Invocation invocation{"plugin:http|fetch_send", shell::InvokeArgs{json{{"rid", rid.value}}},
                                 test::MAIN_PAGE};
    bridge->dispatch(invocation, responder);
    return later;
  }
  // Runs the main queue until `condition` holds; false if it never does.
  bool eventually(const std::function<bool()>& condition) {
    // The condition is tested before the queue is run and before the deadline is looked at, so one
    // that already holds returns true at once.
    auto deadline = std::chrono::steady_clock::now() + SERVER_WAIT_LIMIT;
    while (!condition()) {
      // Work posted to the main queue runs here, on the test's thread; a plain sleep loop would
      // wait in vain for anything that needs that queue.
      runtime.drain();
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  // An id without a held body yields no hold and counts as not waiting, so this can be polled
  // before the body exists or after it is gone.
  bool waiting_for_reader(std::uint64_t rid) {
    auto hold = service->body_hold(rid);
    return hold && hold->waiting_for_reader;
  }
  // Reads until the service reports the end or a read fails, and then returns what it has. The cap
  // of 1000 reads keeps a body that never ends from looping forever.
  std::string read_all(const json& rid) {
    std::string body;
    for (int i = 0; i < 1000; ++i) {
      auto piece = command("fetch_read_body", {{"rid", rid}});
      EXPECT_TRUE(piece.ok) << piece.text();
      if (!piece.ok) break;
      // Appended before `done` is looked at, because the last piece may carry data and the end
      // together.
      body += *shell::base64_decode(piece.value["data"].get<std::string>());
      if (piece.value["done"].get<bool>()) break;
    }
    return body;
  }

  // Declared ahead of the rest because the constructor needs its port; being destroyed last, the
  // servers still run while the service shuts down.
  Servers servers;
  test::TempDir dir;
  test::TestRuntime runtime;
  context::AccessAuthority authority;
  std::unique_ptr<shell::HttpService> service;
  std::unique_ptr<shell::CommandBridge> bridge;
};

// Follows four requests from fetch to the end of the body, so a status, header or URL lost on the
// way shows in one of them.
TEST_F(Http, AnswersStatusHeadersAndBodyOfGetAndPost) {
  auto head = send(servers.base() + "/hello", {{"headers", json::array({json::array({"X-Client", "veltrano"})})}});
  EXPECT_EQ(head["status"], 200);
  EXPECT_EQ(head["statusText"], "OK");
  EXPECT_EQ(head["url"], servers.base() + "/hello");
  EXPECT_NE(head["headers"].dump().find(R"(["X-Test","yes"])"), std::string::npos) << head["headers"];
  EXPECT_EQ(read_all(head["rid"]), "hello world, veltrano");

  auto posted =
      send(servers.base() + "/echo", {{"method", "POST"},
                                      {"headers", json::array({json::array({"Content-Type", "application/json"})})},
                                      {"data", shell::base64_encode(R"({"max_tokens":1})")}});
  EXPECT_EQ(posted["status"], 201);
  EXPECT_EQ(read_all(posted["rid"]), R"(POST application/json {"max_tokens":1})");

  auto missing = send(servers.base() + "/missing");
  EXPECT_EQ(missing["status"], 404);
  EXPECT_EQ(missing["statusText"], "Not Found");
  EXPECT_EQ(read_all(missing["rid"]), "");

  // The redirect stays on the admitted host, so it is followed, and the head names the final
  // address and not the one asked for. No X-Client header was sent, so the greeting ends after the
  // comma and space.
  auto redirected = send(servers.base() + "/inside");
  EXPECT_EQ(redirected["url"], servers.base() + "/hello");
  EXPECT_EQ(read_all(redirected["rid"]), "hello world, ");
}

TEST_F(Http, HandsTheBodyOverPieceByPieceAsItArrives) {
  auto head = send(servers.base() + "/stream");
  // The server holds back the second piece at this time, so this read can succeed only if the
  // first is handed over without waiting for the end of the body.
  auto first = command("fetch_read_body", {{"rid", head["rid"]}});
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(*shell::base64_decode(first.value["data"].get<std::string>()), "first piece;");
  servers.release_stream();
  EXPECT_EQ(read_all(head["rid"]), "second piece");
  EXPECT_FALSE(command("fetch_read_body", {{"rid", head["rid"]}}).ok) << "a finished body is forgotten";
}

TEST_F(Http, HandsAFinishedBodyOverWithItsEndInOneRead) {
  auto head = send(servers.base() + "/hello");
  // With no transfer left, both the bytes and the end are already in the buffer, which removes the
  // race between reading and arriving that would make the number of reads vary.
  ASSERT_TRUE(eventually([&] { return service->transfers_in_flight() == 0; }));
  auto whole = command("fetch_read_body", {{"rid", head["rid"]}});
  ASSERT_TRUE(whole.ok) << whole.text();
  EXPECT_EQ(*shell::base64_decode(whole.value["data"].get<std::string>()), "hello world, ");
  EXPECT_TRUE(whole.value["done"].get<bool>());
  EXPECT_FALSE(command("fetch_read_body", {{"rid", head["rid"]}}).ok) << "a finished body is forgotten";
}

TEST_F(Http, CancelStopsARequestBeforeSendingAndABodyWhileReading) {
  auto rid = fetch(servers.base() + "/hello");
  // Taken after fetch and compared after the refused send, to show that neither cancelling nor
  // sending a cancelled id reaches the server.
  int before = servers.requests;
  EXPECT_TRUE(command("fetch_cancel", {{"rid", rid.value}}).ok);
  EXPECT_EQ(command("fetch_send", {{"rid", rid.value}}).text(), "no request with id " + rid.value.dump());
  EXPECT_EQ(servers.requests, before);

  auto head = send(servers.base() + "/endless");
  // One successful read shows that the body is under way, so the cancel hits a running transfer.
  ASSERT_TRUE(command("fetch_read_body", {{"rid", head["rid"]}}).ok);
  EXPECT_TRUE(command("fetch_cancel_body", {{"rid", head["rid"]}}).ok);
  EXPECT_FALSE(command("fetch_read_body", {{"rid", head["rid"]}}).ok);
  // Waits about 5 s at most, 500 times 10 ms. That is half of the server's own 10 s limit, so a
  // flag seen here comes from the closed connection and not from the limit.
  for (int i = 0; i < 500 && !servers.endless_stopped; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(servers.endless_stopped) << "the server saw the connection end";
}

TEST_F(Http, RefusesUrlsOutsideTheScopeWithoutSendingAnything) {
  std::string port = std::to_string(servers.https_port);
  std::string plain_port = std::to_string(servers.plain_port);
  // These are accepted by fetch but never sent, so they leave the request count at 0 for the check
  // further down.
  const char* paths[] = {"/hello", "/hello?x=1&y=2", "/v1/chat/completions#frag", "/"};
  for (const char* path : paths) {
    EXPECT_TRUE(fetch(servers.base() + path).ok) << path;
  }
  // In the last entry the text before the @ is user information: it looks like the admitted host
  // and port, but the real host is 127.0.0.1. The entry before it differs from the admitted host
  // by the trailing dot alone.
  const std::string refused[] = {
      "http://localhost:" + plain_port + "/hello",   // another scheme (and port)
      "http://localhost:" + port + "/hello",         // the admitted port, but http
      "https://sub.localhost:" + port + "/hello",    // a sub-domain
      "https://127.0.0.1:" + port + "/hello",        // the same machine under another name
      "https://localhost:" + plain_port + "/hello",  // another port
      "https://localhost.:" + port + "/hello",      "https://localhost:" + port + "@127.0.0.1:" + plain_port + "/hello",
  };
  for (const std::string& url : refused) {
    auto answer = fetch(url);
    EXPECT_FALSE(answer.ok) << url;
    EXPECT_EQ(answer.text(), "url not allowed on the configured scope: " + url);
  }
  EXPECT_EQ(servers.requests, 0) << "no request reached a server";

  // The first address is in scope, so fetch accepts it; the refusal comes from fetch_send, when
  // the redirect leads to the plain server. This shows that the scope applies to each address
  // reached and not just to the one given.
  auto head = fetch(servers.base() + "/away");
  auto answer = command("fetch_send", {{"rid", head.value}});
  EXPECT_EQ(answer.text(), "url not allowed on the configured scope: http://127.0.0.1:" + plain_port + "/hello");
  // The one request is /away itself; a followed redirect would have reached the plain server and
  // made it two.
  EXPECT_EQ(servers.requests, 1) << "the redirect was not followed";
}

TEST_F(Http, KeepsCookiesInTheCacheDirectoryAcrossARestart) {
  auto set = send(servers.base() + "/set-cookie");
  EXPECT_EQ(read_all(set["rid"]), "set");
  std::ifstream file(dir.path() / "cache" / ".cookies");
  std::stringstream text;
  text << file.rdbuf();
  // The file is parsed rather than searched as text, so a partly written file fails the test here.
  json stored = json::parse(text.str());
  ASSERT_EQ(stored["cookies"].size(), 1u) << text.str();
  EXPECT_EQ(stored["cookies"][0]["name"], "session");
  EXPECT_EQ(stored["cookies"][0]["value"], "abc123");
  EXPECT_EQ(stored["cookies"][0]["httpOnly"], true);

  // The new service shares no memory with the old one, so the cookie it sends below must have come
  // from the file.
  restart_service();
  auto shown = send(servers.base() + "/show-cookie");
  EXPECT_EQ(read_all(shown["rid"]), "session=abc123");
}

TEST_F(Http, ReportsConnectionAndTrustFailuresAsErrors) {
  // The same server without the test authority is not trusted.
  auto untrusting = std::make_unique<shell::HttpService>(shell::HttpOptions{""});
  untrusting->attach(runtime);
  // A bridge of its own with the same authority: the URL passes the scope as usual, and what fails
  // afterwards is the check of the server's certificate.
  shell::CommandBridge bridge_without_ca({untrusting.get()}, {}, shell::access_check_for(authority));
  json config = {{"method", "GET"}, {"url", servers.base() + "/hello"}};
  auto rid = test::dispatch(runtime, bridge_without_ca, "plugin:http|fetch", {{"clientConfig", config}});
  // The failure belongs to this step, as fetch opens no connection; the id from fetch is therefore
  // valid and the error concerns the connection.
  auto head = test::dispatch(runtime, bridge_without_ca, "plugin:http|fetch_send", {{"rid", rid.value}});
  EXPECT_FALSE(head.ok);
  EXPECT_NE(head.text().find("certificate"), std::string::npos) << head.text();

  auto invalid = fetch("not a url");
  EXPECT_FALSE(invalid.ok);
  // A space would end the method early in the request line, and in the next check a line break in
  // a header value would start a second header; both are turned down by fetch itself.
  EXPECT_FALSE(fetch(servers.base() + "/hello", {{"method", "GE T"}}).ok);
  EXPECT_FALSE(
      fetch(servers.base() + "/hello", {{"headers", json::array({json::array({"X-Bad", "a\r\nInjected: 1"})})}}).ok);
}

TEST_F(Http, HangingRequestsLeaveTheSharedWorkersFreeAndEndWithTheService) {
  std::vector<std::shared_ptr<Later>> sends;
  // The loop runs up to and including DEFAULT_WORKERS, which makes one request more than there are
  // shared workers. If each one occupied a worker, the last could not start and the wait below
  // would fail.
  for (std::size_t i = 0; i <= shell::TaskPool::DEFAULT_WORKERS; ++i)
    sends.push_back(send_later(servers.base() + "/hang"));
  // Goes on only when the server holds all of them at once, so the next task is submitted while
  // every request is still waiting.
  ASSERT_TRUE(eventually([&] { return servers.hanging == static_cast<int>(sends.size()); }));
  std::atomic<bool> ran{false};
  runtime.tasks().submit([&ran] { ran = true; });
  EXPECT_TRUE(eventually([&] { return ran.load(); })) << "the shared workers are free";

  // Destroying the service has to answer every open request before it returns: the loop below
  // looks at `done` without running the main queue. The bridge still points at the service, so no
  // command may follow.
  service.reset();  // as on quit
  for (const auto& sent : sends) {
    ASSERT_TRUE(sent->done);
    EXPECT_EQ(sent->answer.text(), "the request was cancelled");
  }
}

TEST_F(Http, GivesUpOnAServerThatStopsSending) {
  shell::HttpOptions options = trusting_options();
  // One second, far below the 10 s after which /hang would answer, so the error comes from the
  // client's limit and not from the server.
  options.limits.low_speed_time_s = 1;
  restart_service(options);
  auto rid = fetch(servers.base() + "/hang");
  auto head = command("fetch_send", {{"rid", rid.value}});
  EXPECT_FALSE(head.ok);
  // The wording is libcurl's own for a transfer below its speed limit, which tells this end apart
  // from the overall deadline.
  EXPECT_NE(head.text().find("Operation too slow"), std::string::npos) << head.text();
}

TEST_F(Http, HoldsAnUnreadBodyWithinTheLimitAndHandsItAllOverIntact) {
  auto rid = send(servers.base() + "/large")["rid"].get<std::uint64_t>();
  // The body is eight times the buffer limit, so without a reader the transfer has to pause; only
  // from then on does the amount held mean anything.
  ASSERT_TRUE(eventually([&] { return waiting_for_reader(rid); }));
  EXPECT_LE(service->body_hold(rid)->buffered_bytes, shell::BodyStream::BUFFER_LIMIT_BYTES);

  std::string body;
  std::size_t most_held = 0;
  // Equality keeps the loop going, as the end may be reported by a read after the last byte. A
  // body longer than expected ends it, and the size check then fails.
  while (body.size() <= LARGE_BODY_BYTES) {
    auto piece = command("fetch_read_body", {{"rid", rid}});
    ASSERT_TRUE(piece.ok) << piece.text();
    body += *shell::base64_decode(piece.value["data"].get<std::string>());
    if (piece.value["done"].get<bool>()) break;
    // The hold may already be gone when the transfer has ended, so it is asked for anew after each
    // piece and skipped when empty.
    if (auto hold = service->body_hold(rid)) most_held = std::max(most_held, hold->buffered_bytes);
  }
  EXPECT_LE(most_held, shell::BodyStream::BUFFER_LIMIT_BYTES);
  ASSERT_EQ(body.size(), LARGE_BODY_BYTES);
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != large_byte(i)) {
      ADD_FAILURE() << "the body differs at byte " << i;
      // Stops at the first difference; one shifted byte would otherwise report a failure for
      // nearly every byte after it.
      break;
    }
  }
}

TEST_F(Http, WaitingForTheReaderIsNotStalling) {
  shell::HttpOptions options = trusting_options();
  options.limits.low_speed_time_s = 1;
  restart_service(options);
  auto rid = send(servers.base() + "/large")["rid"].get<std::uint64_t>();
  // The pause must have begun before the sleep, so that the whole sleep falls into a time in which
  // nothing is received.
  ASSERT_TRUE(eventually([&] { return waiting_for_reader(rid); }));
  std::this_thread::sleep_for(2s);  // twice the stall limit, unread (and within the server's write timeout)
  EXPECT_EQ(read_all(rid).size(), LARGE_BODY_BYTES);
}

TEST_F(Http, CancellingAnUnreadBodyFreesItAndEndsItsTransfer) {
  auto rid = send(servers.base() + "/large")["rid"].get<std::uint64_t>();
  ASSERT_TRUE(eventually([&] { return waiting_for_reader(rid); }));
  // Makes sure there is something to free; with an empty buffer the checks below would prove
  // little.
  EXPECT_GT(service->body_hold(rid)->buffered_bytes, 0u);
  EXPECT_TRUE(command("fetch_cancel_body", {{"rid", rid}}).ok);
  EXPECT_FALSE(service->body_hold(rid));
  // The body is gone as soon as the cancel is answered, but the transfer may end a little later,
  // so this one is polled.
  EXPECT_TRUE(eventually([&] { return service->transfers_in_flight() == 0; }));
}

// Requests no page fetch makes, each refused before anything is sent.
TEST_F(Http, RefusesHostileRequestsBeforeSendingAnything) {
  using namespace std::string_literals;
  // Shared by most cases, so that in those the address itself is admitted and the refusal can be
  // put down to the one odd part.
  const std::string hello = servers.base() + "/hello";
  auto header = [](const std::string& name, const std::string& value) {
    // The explicit json::array calls matter: in a plain brace list the library takes pairs that
    // begin with a string for the members of an object, and the headers would arrive in the wrong
    // shape.
    return json{{"headers", json::array({json::array({name, value})})}};
  };
  struct Case {
    const char* name;
    std::string url;
    json extra;
    std::string error;
  };
  // The `s` suffix keeps the text after the NUL: a plain literal would be cut there when turned
  // into a string, and the case would test the ordinary address.
  const Case cases[] = {
      {"a NUL that would cut the address short",
       hello + "\0@evil.example/"s,
       {},
       "invalid URL, it holds a control byte: " + hello + "\0@evil.example/"s},
      {"a line break in the path",
       hello + "\r\nX-Injected: 1",
       {},
       "invalid URL, it holds a control byte: " + hello + "\r\nX-Injected: 1"},
      {"a tab in the host", "https://local\thost/", {}, "invalid URL, it holds a control byte: https://local\thost/"},
      {"a DEL in the query", hello + "?a=\x7f", {}, "invalid URL, it holds a control byte: " + hello + "?a=\x7f"},
      {"a Host header of the caller's", hello, header("Host", "evil.example"), "header not allowed: Host"},
      {"a Host header in small letters", hello, header("host", "evil.example"), "header not allowed: host"},
      {"a Content-Length of the caller's", hello, header("Content-Length", "0"), "header not allowed: Content-Length"},
      {"a Transfer-Encoding of the caller's", hello, header("Transfer-Encoding", "chunked"),
       "header not allowed: Transfer-Encoding"},
      {"a Connection header", hello, header("Connection", "Upgrade"), "header not allowed: Connection"},
      {"CONNECT", hello, {{"method", "CONNECT"}}, "HTTP method not allowed: CONNECT"},
      {"TRACE", hello, {{"method", "TRACE"}}, "HTTP method not allowed: TRACE"},
      {"track in small letters", hello, {{"method", "track"}}, "HTTP method not allowed: TRACK"},
      {"a method of WebDAV", hello, {{"method", "PROPFIND"}}, "HTTP method not allowed: PROPFIND"},
  };
  for (const Case& c : cases) {
    // An empty `{}` in the table gives a null value, and json::update accepts objects only, so
    // null becomes an empty object before it reaches fetch.
    auto answer = fetch(c.url, c.extra.is_null() ? json::object() : c.extra);
    EXPECT_FALSE(answer.ok) << c.name;
    // The exact text is compared, so a request refused for some other reason, such as the scope,
    // does not pass for the expected refusal.
    EXPECT_EQ(answer.text(), c.error) << c.name;
  }
  EXPECT_EQ(servers.requests, 0) << "no request reached a server";
  // What a page's fetch sends is sent, with its method in capitals.
  auto head = send(hello, {{"method", "get"}, {"headers", json::array({json::array({"X-Client", "page"})})}});
  EXPECT_EQ(read_all(head["rid"]), "hello world, page");
}

TEST_F(Http, EndsATransferAtItsDeadlineHoweverSteadilyItDrips) {
  shell::HttpOptions options = trusting_options();
  // At one byte every 200 ms, about five bytes arrive before this second is over: enough to show
  // that the body had begun, with the end still far off.
  options.limits.deadline_ms = 1'000;
  restart_service(options);
  auto started = std::chrono::steady_clock::now();
  auto head = send(servers.base() + "/drip");
  std::string body;
  test::Answer piece;
  // Left early by a failed read, which is the expected way, or by the end of the body; `piece`
  // keeps the last answer for the checks after the loop.
  for (int i = 0; i < 100; ++i) {
    piece = command("fetch_read_body", {{"rid", head["rid"]}});
    if (!piece.ok) break;
    body += *shell::base64_decode(piece.value["data"].get<std::string>());
    if (piece.value["done"].get<bool>()) break;
  }
  EXPECT_FALSE(piece.ok);
  EXPECT_NE(piece.text().find("Operation timed out after"), std::string::npos) << piece.text();
  // Had the server run into its own 10 s limit, the transfer would have ended as well; the elapsed
  // time rules that out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, SERVER_WAIT_LIMIT) << "ended by the deadline, not the server";
  EXPECT_FALSE(body.empty()) << "the drip had begun";
  EXPECT_TRUE(eventually([&] { return servers.drip_stopped.load(); })) << "the server saw the connection end";
}

TEST_F(Http, LetsGoOfABodyThePageNeverReads) {
  shell::HttpOptions options = trusting_options();
  options.limits.unread_body_release_ms = 300;
  restart_service(options);
  struct Case {
    const char* path;
    const char* held;  // what the transfer is doing meanwhile
  };
  // The two cases cover both states an unread body can be in: with the transfer paused and more to
  // come, and with the transfer over and just the buffer left.
  for (const Case& c : {Case{"/large", "waiting for the reader"}, Case{"/hello", "finished, its body buffered"}}) {
    auto rid = send(servers.base() + c.path)["rid"].get<std::uint64_t>();
    EXPECT_TRUE(service->body_hold(rid)) << c.held;
    EXPECT_TRUE(eventually([&] { return !service->body_hold(rid); })) << c.held;
    // After the release the id is unknown, so a late read gets an error and not an empty body that
    // could be taken for a complete one.
    EXPECT_EQ(command("fetch_read_body", {{"rid", rid}}).text(), "no response body with id " + std::to_string(rid))
        << c.held;
  }
  EXPECT_TRUE(eventually([&] { return service->transfers_in_flight() == 0; }));
  // A body that is being read is kept while the page reads it.
  auto rid = send(servers.base() + "/stream")["rid"].get<std::uint64_t>();
  auto first = command("fetch_read_body", {{"rid", rid}});
  ASSERT_TRUE(first.ok) << first.text();
  // 100 ms is a third of the release time of 300 ms set above, so the body must still be there.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(service->body_hold(rid)) << "read a moment ago";
}

TEST_F(Http, SweepsTheCookieJarTemporariesOfAKilledSaveAtTheNextStart) {
  const auto jar = dir.path() / "cache" / ".cookies";
  std::filesystem::create_directories(jar.parent_path());
  // A child that exits at once yields a process id that was real and no longer runs, which is what
  // a killed save leaves in the file name.
  pid_t ended = fork();
  // _exit skips the exit handlers and the flushing of buffers copied from the parent, so the child
  // leaves no trace in the test's output.
  if (ended == 0) _exit(0);
  // Without the wait the child would stay a zombie, and its id would still count as an existing
  // process.
  waitpid(ended, nullptr, 0);
  auto leftover = jar;
  // For a child with id 4242 the name becomes .cookies.tmp-4242-0, beside the jar itself.
  leftover += ".tmp-" + std::to_string(ended) + "-0";
  std::ofstream(leftover) << R"({"cookies": [)";
  // The fixture built its service before the leftover existed, so the sweep has to come later than
  // that; one completed request is enough to bring it about.
  auto head = send(servers.base() + "/hello");
  EXPECT_EQ(read_all(head["rid"]), "hello world, ");
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

struct BadRequest {
  // Becomes part of the test's name, so it must be unique in the list and made of letters, digits
  // or underscores.
  const char* name;
  json config;
  std::string reason;  // after "invalid args `clientConfig` for command `fetch`: "
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadRequest. It shows a failing case by name and not as a dump of its contents.
void PrintTo(const BadRequest& request, std::ostream* out) { *out << request.name; }

class HttpBadRequest : public Http, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(HttpBadRequest, AnswersInTheShellsArgumentWords) {
  json config = GetParam().config;
  // The server's port is not known when the parameter list is built, so the URL is filled in here.
  // UrlNumber keeps its own 7, and the config that is plain text stays untouched, as it has no
  // fields.
  if (config.is_object() && !config.contains("url")) config["url"] = servers.base() + "/hello";
  auto answer = command("fetch", {{"clientConfig", config}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.text(), "invalid args `clientConfig` for command `fetch`: " + GetParam().reason);
}

// The header cases rely on how the library reads braces: {{"Accept", "text/plain"}} becomes an
// object, while json::array keeps a list a list. The index in `headers[0]` counts from zero, and
// the quoted value in each reason is the compact JSON of the offending part.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, HttpBadRequest,
    ::testing::Values(
        BadRequest{"NotAnObject", "GET", R"(invalid type: string "GET", expected an object)"},
        BadRequest{"MethodNumber", {{"method", 5}}, "field `method`: invalid type: number 5, expected a string"},
        BadRequest{"UrlNumber", {{"url", 7}}, "field `url`: invalid type: number 7, expected a string"},
        BadRequest{
            "HeadersObject",
            {{"headers", {{"Accept", "text/plain"}}}},
            R"(field `headers`: invalid type: object {"Accept":"text/plain"}, expected a list of [name, value] pairs)"},
        BadRequest{
            "HeadersText",
            {{"headers", "Accept: text/plain"}},
            R"(field `headers`: invalid type: string "Accept: text/plain", expected a list of [name, value] pairs)"},
        BadRequest{"HeaderNotAPair",
                   {{"headers", json::array({json::array({"Accept"})})}},
                   R"(field `headers[0]`: invalid type: array ["Accept"], expected a [name, value] pair of strings)"},
        BadRequest{
            "HeaderValueNumber",
            {{"headers", json::array({json::array({"X-Count", 2})})}},
            R"(field `headers[0]`: invalid type: array ["X-Count",2], expected a [name, value] pair of strings)"},
        BadRequest{"BodyNumber", {{"data", 42}}, "field `data`: invalid type: number 42, expected base64 text or null"},
        BadRequest{"BodyList",
                   {{"data", json::array({1, 2})}},
                   "field `data`: invalid type: array [1,2], expected base64 text or null"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrano
