/*
 * Gives tests a runtime whose main-thread work waits in a queue until the testing thread runs it.
 * Both call(), which goes straight to a service, and dispatch(), which goes through a bridge, hand
 * await() a function that starts the command. await() then drains the queue and looks for the
 * reply by turns, so a service may answer from a worker or from posted work.
 */
#include "test_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace veltrano::test {

TestRuntime::TestRuntime(const std::filesystem::path& root)
    : context_(context::build_app_context(context::AssetTable(context::embedded_asset_table()))),
      directories_{root / "data", root / "config", root / "cache"} {}

void TestRuntime::post_to_main(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  main_queue_.push_back(std::move(work));
}

void TestRuntime::drain() {
  while (true) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (main_queue_.empty()) return;
      work = std::move(main_queue_.front());
      main_queue_.pop_front();
    }
    // Runs after the lock is released, because the work may itself call post_to_main(), which
    // takes the same mutex.
    work();
  }
}

namespace {

Answer await(TestRuntime& runtime, const std::function<void(const shell::Responder&)>& start,
             std::chrono::milliseconds timeout) {
  // Shared with the responder, so a reply that comes after the timeout still writes to live
  // memory.
  auto state = std::make_shared<std::pair<std::atomic<bool>, Answer>>();
  state->first = false;
  shell::Responder responder([state](const shell::Reply& reply) {
    state->second = Answer{reply.ok, reply.value, reply.code};
    // Set last, since the waiting thread reads the answer as soon as it sees the flag.
    state->first = true;
  });
  start(responder);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!state->first) {
    runtime.drain();
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "no answer in time";
      return Answer{false, "timed out"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Runs what was posted between the last drain and the reply.
  runtime.drain();
  return state->second;
}

}  // namespace

Answer call(TestRuntime& runtime, shell::Service& service, const std::string& command, nlohmann::json args,
            std::chrono::milliseconds timeout) {
  // The default argument is a null json, which becomes an empty object here.
  if (args.is_null()) args = nlohmann::json::object();
  shell::InvokeArgs invoke_args{args};
  return await(
      runtime,
      [&](const shell::Responder& responder) {
        service.handle(shell::ServiceCall{command, invoke_args, MAIN_PAGE}, responder);
      },
      timeout);
}

Answer dispatch(TestRuntime& runtime, const shell::CommandBridge& bridge, const std::string& command,
                nlohmann::json args, const shell::CallOrigin& origin) {
  if (args.is_null()) args = nlohmann::json::object();
  shell::Invocation invocation{command, shell::InvokeArgs{args}, origin};
  return await(
      runtime, [&](const shell::Responder& responder) { bridge.dispatch(invocation, responder); },
      std::chrono::seconds(20));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrano-test-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
}

TempDir::~TempDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

}  // namespace veltrano::test
