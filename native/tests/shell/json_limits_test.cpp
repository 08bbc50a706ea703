// Deeply nested JSON at every door through which outside JSON enters: each
// takes what is within the depth limit and refuses the rest with an answer.
#include "shell/json_limits.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <fstream>

#include "shell/gtk/ipc_message.h"
#include "shell/services/store/store_file.h"
#include "shell/services/updater/updater.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

using shell::MAX_JSON_DEPTH;

// An object holding `key`, nested `depth` levels in all (the object is the
// first), arrays and objects taking turns.
std::string nested_object(std::size_t depth, const std::string& fields = "") {
  std::string open, close;
  for (std::size_t level = 1; level < depth; ++level) {
    open += level % 2 ? "[" : "{\"a\":";
    close.insert(0, level % 2 ? "]" : "}");
  }
  return "{" + fields + "\"key\":" + open + "0" + close + "}";
}

class JsonDepth : public testing::TestWithParam<std::size_t> {
 protected:
  std::size_t depth() const { return GetParam(); }
  bool within() const { return GetParam() <= MAX_JSON_DEPTH; }
};

TEST_P(JsonDepth, ParsedOnlyWithinTheLimit) {
  auto value = shell::parse_json_within_limits(nested_object(depth()));
  ASSERT_EQ(value.ok(), within());
  if (!within()) {
    EXPECT_EQ(value.error().code, shell::JSON_TOO_DEEP);
    EXPECT_EQ(value.error().message, "JSON nested deeper than 128 levels");
  }
}

TEST_P(JsonDepth, StoreFilesDeeperThanTheLimitLoadAsUnreadable) {
  test::TempDir dir;
  auto path = dir.path() / "store.json";
  std::ofstream(path) << nested_object(depth());
  auto value = shell::read_store_file(path);
  ASSERT_EQ(value.ok(), within());
  if (within()) {
    EXPECT_NE(shell::store_file_text(**value), "");  // what loads can be saved again
  }
}

TEST_P(JsonDepth, UpdateManifestsDeeperThanTheLimitAreRefused) {
  auto release = shell::parse_release_manifest(
      nested_object(depth(), R"("version":"0.3.0","url":"https://localhost/release.tar.gz","signature":"x",)"));
  ASSERT_EQ(release.ok(), within());
  if (within()) {
    EXPECT_NE(release->raw.dump(), "");
  } else {
    EXPECT_EQ(release.error().message, "the update feed's answer is nested deeper than 128 levels");
  }
}

TEST_P(JsonDepth, PageMessagesDeeperThanTheLimitAreRefused) {
  JSCContext* js = jsc_context_new();
  // Built by the page's own loop, the way a hostile script would.
  std::string source = "let v = 0; for (let i = 1; i < " + std::to_string(depth()) +
                       "; i++) v = i % 2 ? [v] : {a: v}; ({cmd: 'plugin:store|set', args: {key: v}})";
  JSCValue* message = jsc_context_evaluate(js, source.c_str(), static_cast<gssize>(source.size()));
  auto call = shell::gtk::read_ipc_message(message, "token");
  g_object_unref(message);
  g_object_unref(js);
  ASSERT_EQ(call.ok(), within());
  if (within()) {
    EXPECT_NE(call->args.json.dump(), "");
    return;
  }
  // Past a point the engine itself refuses to write the arguments out.
  const std::string refusal = "invalid args for command `plugin:store|set`: ";
  EXPECT_EQ(call.error().message.substr(0, refusal.size()), refusal);
  if (depth() == MAX_JSON_DEPTH + 1) {
    EXPECT_EQ(call.error().message, refusal + "JSON nested deeper than 128 levels");
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, JsonDepth, testing::Values(10, MAX_JSON_DEPTH, MAX_JSON_DEPTH + 1, 100'000));

TEST(JsonLimits, CountsOnlyBracketsOutsideStrings) {
  const std::string brackets_in_text = "{\"key\":\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}";
  EXPECT_TRUE(shell::parse_json_within_limits(brackets_in_text));
  for (const char* malformed : {"", "{", "[1,]", "{\"a\":1}x", "\"open"}) {
    auto value = shell::parse_json_within_limits(malformed);
    ASSERT_FALSE(value) << malformed;
    EXPECT_EQ(value.error().code, shell::JSON_SYNTAX) << malformed;
  }
}

}  // namespace
}  // namespace veltrano
