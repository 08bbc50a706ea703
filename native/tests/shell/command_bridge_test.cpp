// Every page command gets exactly one answer, whatever its handler does:
// throws, answers twice, or lets its responder go without answering.
#include "shell/command_bridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace veltrano::shell {
namespace {

using nlohmann::json;

using Behaviour = std::function<void(const Responder&)>;

// The message expected when the last responder goes without an answer; both tests below compare
// against it.
const std::string DROPPED = "the command ended without an answer";

// Stands in for a real service under the key "test" and runs the given behaviour for whatever call
// reaches it.
class ScriptedService final : public Service {
 public:
  explicit ScriptedService(Behaviour behaviour) : behaviour_(std::move(behaviour)) {}
  std::string_view key() const override { return "test"; }
  void handle(const ServiceCall&, const Responder& responder) override { behaviour_(responder); }

 private:
  Behaviour behaviour_;
};

// Answers may arrive from a thread the handler started, so the list is touched only under the
// mutex.
struct Answers {
  std::mutex mutex;
  std::vector<Reply> list;
};

// Dispatches one call and collects every answer the page would get, once
// the bridge and everything the handler started have let go of the call.
std::vector<Reply> answers_to(const std::string& command, const Behaviour& behaviour) {
  // Shared with the responder's callback, so the list stays alive as long as some copy of the
  // responder can still add to it.
  auto answers = std::make_shared<Answers>();
  {
    // Declared before the bridge, which gets a pointer to it: locals are destroyed in reverse
    // order, so the service outlives the bridge. The end of this scope also drops the local
    // responder, so an answer given only when the last copy goes is in the list before it is read.
    ScriptedService service(behaviour);
    // The same behaviour serves as the application's own handler and as the service, so one script
    // can be tried on either route just by changing the command.
    CommandHandler handler = [&behaviour](const Invocation&, const Responder& responder) {
      behaviour(responder);
      return true;
    };
    // The tables refuse one command, so that a refusal can be seen.
    AccessCheck check = [](const std::string& key, const CallOrigin&) -> Result<CallScopes> {
      if (key == "plugin:test|refused") return Error{"not_allowed", "Command " + key + " not allowed by ACL"};
      return CallScopes{};
    };
    CommandBridge bridge({&service}, handler, check);
    Responder responder([answers](const Reply& reply) {
      std::lock_guard lock(answers->mutex);
      answers->list.push_back(reply);
    });
    bridge.dispatch(Invocation{command, {}, {"main", "app://localhost/", true}}, responder);
  }
  std::lock_guard lock(answers->mutex);
  return answers->list;
}

struct Case {
  const char* name;
  Behaviour behaviour;
  bool ok;
  json answer;
};

// The parameter is the command name, which decides whether the application's handler or the
// service runs the behaviour.
class OneAnswer : public testing::TestWithParam<std::string> {};

TEST_P(OneAnswer, WhateverTheHandlerDoes) {
  // The first answer wins: a later reject or throw must change nothing. A thrown int carries no
  // text, so its message is built from the command's name. Both thread cases join before the
  // handler returns, so the copy is gone or has answered by then and the result doesn't depend on
  // timing.
  const Case cases[] = {
      {"answers", [](const Responder& r) { r.resolve(1); }, true, 1},
      {"answers twice", [](const Responder& r) { r.resolve(1), r.reject_message("late"); }, true, 1},
      {"throws", [](const Responder&) { throw std::runtime_error("boom"); }, false, "boom"},
      {"throws a non-exception", [](const Responder&) { throw 7; }, false, "Command " + GetParam() + " failed"},
      {"answers, then throws", [](const Responder& r) { r.reject_message("no"), throw std::runtime_error("x"); }, false,
       "no"},
      {"drops the responder", [](const Responder&) {}, false, DROPPED},
      {"keeps a copy, then drops it", [](const Responder& r) { std::thread([r] {}).join(); }, false, DROPPED},
      {"answers later on another thread", [](const Responder& r) { std::thread([r] { r.resolve(2); }).join(); }, true,
       2},
  };
  for (const Case& row : cases) {
    auto answers = answers_to(GetParam(), row.behaviour);
    // Catches a missing answer as well as a second one, and has to stop the test, since the lines
    // below read the first element.
    ASSERT_EQ(answers.size(), 1u) << row.name;
    EXPECT_EQ(answers[0].ok, row.ok) << row.name;
    EXPECT_EQ(answers[0].value, row.answer) << row.name;
  }
}

INSTANTIATE_TEST_SUITE_P(ApplicationAndService, OneAnswer, testing::Values("own_command", "plugin:test|go"));

// The page branches on the code beside the message; the services' finer
// codes arrive as one of the page's few.
TEST(ErrorCodes, ReachThePageAsItsOwnCodes) {
  // Keeps the error by value, because the behaviour runs long after this call has returned.
  auto rejecting = [](Error error) { return [error](const Responder& r) { r.reject(error); }; };
  // For commands that must be turned away before a handler runs; reaching it fails the test.
  auto unused = [](const Responder&) { FAIL() << "the handler is not reached"; };
  struct Row {
    std::string command;
    Behaviour behaviour;
    std::string code;
    std::string message;
  };
  // The first three rows are refused by the bridge: no service has the key, the name has no "|"
  // part, or the access check says no. In the others the handler ran, and only the code is
  // translated: "bad_resource" becomes "invalid_args", "scope" becomes "not_allowed", and "io"
  // becomes "failed", as do a throw and a dropped responder. The message goes through unchanged.
  const Row rows[] = {
      {"plugin:nothing|go", unused, "not_found", "plugin nothing not found"},
      {"plugin:test", unused, "not_found", "Command plugin:test not found"},
      {"plugin:test|refused", unused, "not_allowed", "Command plugin:test|refused not allowed by ACL"},
      {"plugin:test|go", rejecting({"not_found", "plugin:test|go is not supported by this shell"}), "not_found",
       "plugin:test|go is not supported by this shell"},
      {"plugin:test|go", rejecting({"invalid_args", "invalid args `rid`"}), "invalid_args", "invalid args `rid`"},
      {"plugin:test|go", rejecting({"bad_resource", "no request with id 9"}), "invalid_args", "no request with id 9"},
      {"plugin:test|go", rejecting({"scope", "url not allowed on the configured scope: x"}), "not_allowed",
       "url not allowed on the configured scope: x"},
      {"plugin:test|go", rejecting({"update_refused", "The update was refused: why"}), "update_refused",
       "The update was refused: why"},
      {"plugin:test|go", rejecting({"io", "cannot write"}), "failed", "cannot write"},
      {"plugin:test|go", [](const Responder&) { throw std::runtime_error("boom"); }, "failed", "boom"},
      {"plugin:test|go", [](const Responder&) {}, "failed", DROPPED},
  };
  for (const Row& row : rows) {
    auto answers = answers_to(row.command, row.behaviour);
    ASSERT_EQ(answers.size(), 1u) << row.command;
    EXPECT_FALSE(answers[0].ok) << row.message;
    EXPECT_EQ(answers[0].code, row.code) << row.message;
    EXPECT_EQ(answers[0].value, row.message);
  }
}

}  // namespace
}  // namespace veltrano::shell
