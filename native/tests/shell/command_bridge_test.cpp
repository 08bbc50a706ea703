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

const std::string DROPPED = "the command ended without an answer";

class ScriptedService final : public Service {
 public:
  explicit ScriptedService(Behaviour behaviour) : behaviour_(std::move(behaviour)) {}
  std::string_view key() const override { return "test"; }
  void handle(const ServiceCall&, const Responder& responder) override { behaviour_(responder); }

 private:
  Behaviour behaviour_;
};

struct Answers {
  std::mutex mutex;
  std::vector<std::pair<bool, json>> list;
};

// Dispatches one call and collects every answer the page would get, once
// the bridge and everything the handler started have let go of the call.
std::vector<std::pair<bool, json>> answers_to(const std::string& command, const Behaviour& behaviour) {
  auto answers = std::make_shared<Answers>();
  {
    ScriptedService service(behaviour);
    CommandHandler handler = [&behaviour](const Invocation&, const Responder& responder) {
      behaviour(responder);
      return true;
    };
    CommandBridge bridge({&service}, handler, {});
    Responder responder([answers](bool ok, const json& payload) {
      std::lock_guard lock(answers->mutex);
      answers->list.emplace_back(ok, payload);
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

class OneAnswer : public testing::TestWithParam<std::string> {};

TEST_P(OneAnswer, WhateverTheHandlerDoes) {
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
    ASSERT_EQ(answers.size(), 1u) << row.name;
    EXPECT_EQ(answers[0].first, row.ok) << row.name;
    EXPECT_EQ(answers[0].second, row.answer) << row.name;
  }
}

INSTANTIATE_TEST_SUITE_P(ApplicationAndService, OneAnswer, testing::Values("own_command", "plugin:test|go"));

}  // namespace
}  // namespace veltrano::shell
