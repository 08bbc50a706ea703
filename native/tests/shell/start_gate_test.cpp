/*
 * Exercises a gate that holds work until it is opened or shut, then runs it in order with the
 * verdict. The first of the two calls decides for good.
 */
#include "shell/start_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veltrano::shell::StartGate;

struct Log {
  std::vector<std::string> entries;
  // The returned work writes its name and the verdict into one list, so a single comparison covers
  // order and outcome.
  StartGate::Work work(const std::string& name) {
    return [this, name](bool passed) { entries.push_back(name + (passed ? " passed" : " refused")); };
  }
};

TEST(StartGate, HoldsRequestsUntilOpenThenPassesThemInOrder) {
  StartGate gate;
  Log log;
  gate.pass(log.work("document"));
  gate.pass(log.work("reload"));
  EXPECT_TRUE(log.entries.empty());
  EXPECT_FALSE(gate.is_open());

  gate.open();
  gate.pass(log.work("script"));
  gate.shut();  // too late: an open gate stays open
  gate.pass(log.work("font"));
  EXPECT_EQ(log.entries,
            (std::vector<std::string>{"document passed", "reload passed", "script passed", "font passed"}));
}

TEST(StartGate, ShutRefusesHeldAndLaterRequestsForGood) {
  StartGate gate;
  Log log;
  gate.pass(log.work("document"));
  gate.shut();
  // Comes after shut and must change nothing, for held or later work.
  gate.open();
  gate.pass(log.work("reload"));
  EXPECT_EQ(log.entries, (std::vector<std::string>{"document refused", "reload refused"}));
  EXPECT_FALSE(gate.is_open());
}

}  // namespace
