/*
 * Sends command names and argument payloads through a CommandBridge that has dispatch_invoke as
 * its handler, and checks the reply that comes back. Each call builds a new bridge and a responder
 * that copies the reply into an Answer, so the cases share no state. Error texts arrive as the
 * reply's value, which is why failures are compared through the payload. The expected texts are
 * built from the same key and type fragments that the table cases name.
 */
#include "host/command_handler.h"

#include <gtest/gtest.h>

#include <optional>

#include "shell/command_bridge.h"

namespace {

using nlohmann::json;
using veltrano::host::dispatch_invoke;
using veltrano::shell::CommandBridge;
using veltrano::shell::Invocation;
using veltrano::shell::Responder;

struct Answer {
  bool ok = false;
  json payload;
  std::string code;
};

// Runs a call through the bridge as the shell would, with the real handler.
std::optional<Answer> call(const std::string& command, veltrano::shell::InvokeArgs args) {
  // Stays empty when no reply arrives before dispatch returns, so the ASSERT_TRUE(answer) in each
  // test also demands a synchronous reply. The responder holds a reference to this local and must
  // not fire later.
  std::optional<Answer> answer;
  Responder responder([&](const veltrano::shell::Reply& reply) { answer = Answer{reply.ok, reply.value, reply.code}; });
  // The third argument is the access check. It is left empty here, so the outcome depends on the
  // handler alone.
  CommandBridge bridge({}, &dispatch_invoke, {});
  bridge.dispatch(Invocation{command, std::move(args), {"main", "app://localhost/"}}, responder);
  return answer;
}

veltrano::shell::InvokeArgs json_args(json value) {
  veltrano::shell::InvokeArgs args;
  args.json = std::move(value);
  return args;
}

const std::string ARG_ERROR = "invalid args `";
std::string missing(const std::string& key) {
  return ARG_ERROR + key + "` for command `encrypt_api_key`: command encrypt_api_key missing required key " + key;
}
// For mismatch("plain", "null") the text ends in "invalid type: null, expected a string". The
// caller supplies the type wording, including the backquoted value for scalars.
std::string mismatch(const std::string& key, const std::string& given) {
  return ARG_ERROR + key + "` for command `encrypt_api_key`: invalid type: " + given + ", expected a string";
}

// The name becomes part of the gtest name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct RejectCase {
  const char* name;
  json args;
  std::string expected;
};

class EncryptArgumentErrors : public testing::TestWithParam<RejectCase> {};

// Arguments are taken in the order plain, salt, version, and the first failure ends the call. In
// plain_missing_salt_number the salt is the number 5, yet the reply complains about the missing
// plain.
TEST_P(EncryptArgumentErrors, RejectsWithTheFirstArgumentThatCannotBeTaken) {
  auto answer = call("encrypt_api_key", json_args(GetParam().args));
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->payload, json(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EncryptArgumentErrors,
    testing::Values(RejectCase{"no_salt", {{"plain", "k"}, {"version", "1"}}, missing("salt")},
                    RejectCase{"plain_missing_salt_number", {{"salt", 5}, {"version", "1"}}, missing("plain")},
                    RejectCase{"version_number",
                               {{"plain", "k"}, {"salt", "s"}, {"version", 3}},
                               mismatch("version", "integer `3`")},
                    RejectCase{"negative", {{"plain", -2}}, mismatch("plain", "integer `-2`")},
                    RejectCase{"float", {{"plain", 1.5}}, mismatch("plain", "floating point `1.5`")},
                    RejectCase{"whole_float", {{"plain", 2.0}}, mismatch("plain", "floating point `2.0`")},
                    RejectCase{"boolean", {{"plain", true}}, mismatch("plain", "boolean `true`")},
                    RejectCase{"null", {{"plain", nullptr}}, mismatch("plain", "null")},
                    RejectCase{"array", {{"plain", json::array({"k"})}}, mismatch("plain", "sequence")},
                    RejectCase{"object", {{"plain", json::object()}}, mismatch("plain", "map")},
                    RejectCase{"args_not_object", json::array({"k", "s", "v"}), missing("plain")},
                    RejectCase{"key_case_differs", {{"Plain", "k"}, {"salt", "s"}, {"version", "1"}}, missing("plain")},
                    RejectCase{"empty_plain",
                               {{"plain", ""}, {"salt", "s"}, {"version", "1"}},
                               "Invalid input: Plaintext API key cannot be empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bytes payload has no keys to look up, so the call stops at plain, the first argument, with a
// text of its own instead of the "missing required key" one.
TEST(CommandHandler, BytesPayloadNamesTheFirstKey) {
  veltrano::shell::InvokeArgs args;
  args.is_bytes = true;
  args.bytes = {1, 2, 3};
  auto answer = call("encrypt_api_key", args);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->payload, json(ARG_ERROR + "plain` for command `encrypt_api_key`: command encrypt_api_key "
                                              "expected a value for key plain but the IPC call used a bytes payload"));
}

TEST(CommandHandler, VersionIsEchoedExactly) {
  // The version must come back untrimmed, even when empty. The key of three spaces is accepted as
  // well: the check is for an empty string, not for a blank one.
  for (const std::string version : {"", "  7 ", "v2"}) {
    auto answer = call("encrypt_api_key", json_args({{"plain", "   "}, {"salt", "s"}, {"version", version}}));
    ASSERT_TRUE(answer);
    // On failure the payload is a string, so success, array type and size are asserted before the
    // two elements, ciphertext and version, are indexed.
    ASSERT_TRUE(answer->ok) << answer->payload.dump();
    ASSERT_TRUE(answer->payload.is_array());
    ASSERT_EQ(answer->payload.size(), 2u);
    EXPECT_TRUE(answer->payload[0].is_string());
    EXPECT_EQ(answer->payload[1], json(version));
  }
}

TEST(CommandHandler, IsDesktopAnswersTrueWhateverItIsSent) {
  for (json args : {json::object(), json{{"x", 1}}, json(nullptr)}) {
    auto answer = call("is_desktop", json_args(args));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(answer->payload, json(true));
  }
}

// Names match byte for byte, with no trimming or case folding. The reply quotes the name as given,
// so the empty name yields two spaces between "Command" and "not found".
TEST(CommandHandler, UnknownAndNearMissNamesAreNotFound) {
  for (const std::string name :
       {"IS_DESKTOP", "is_desktop ", " is_desktop", "Encrypt_api_key", "encrypt-api-key", "get_secret", ""}) {
    auto answer = call(name, json_args(json::object()));
    ASSERT_TRUE(answer) << name;
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->payload, json("Command " + name + " not found"));
  }
}

// Returning false without using the responder is how the handler leaves a name to the bridge,
// which then sends the "not found" reply. Answering here too would give one call two replies.
TEST(CommandHandler, HandlerDeclinesUnknownNamesWithoutAnswering) {
  bool answered = false;
  Responder responder([&](const veltrano::shell::Reply&) { answered = true; });
  EXPECT_FALSE(dispatch_invoke(Invocation{"other", {}, {}}, responder));
  EXPECT_FALSE(answered);
}

}  // namespace
