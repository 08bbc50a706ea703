// Page messages as the engine hands them over, read by the platform seam and
// dispatched with the real command handler and capability tables.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <chrono>

#include "host/command_handler.h"
#include "shell/app_builder.h"
#include "shell/frame_budget.h"
#include "shell/gtk/ipc_message.h"
#include "shell/gtk/page_bridge.h"
#include "shell/json_limits.h"
#include "shell/services/app_service.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

using nlohmann::json;
using namespace std::string_literals;

constexpr const char* TOKEN = "top-frame-token";

class IpcMessage : public ::testing::Test {
 protected:
  IpcMessage()
      : runtime(dir.path()),
        js(jsc_context_new()),
        bridge({&app}, &host::dispatch_invoke, shell::access_check_for(runtime.context().access)) {
    app.attach(runtime);
  }
  ~IpcMessage() override { g_object_unref(js); }

  // The message as a page script would post it.
  shell::Invocation read(const json& message) { return read_script("(" + message.dump() + ")"); }

  // The message as the value of a script.
  shell::Invocation read_script(const std::string& source) {
    JSCValue* value = jsc_context_evaluate(js, source.c_str(), static_cast<gssize>(source.size()));
    auto call = shell::gtk::read_ipc_message(value, TOKEN);
    g_object_unref(value);
    EXPECT_TRUE(call) << call.error().message;
    return call ? *call : shell::Invocation{};
  }

  // A script whose value is the message that reaches the shell when the page
  // posts `message` through the top frame's bridge script. The engine hands
  // it over as it would JSON: a typed array or a buffer as a plain object.
  static std::string through_top_frame_script(const std::string& message) {
    return "globalThis.window = globalThis; var sent;"
           "window.webkit = {messageHandlers: {" +
           std::string(shell::gtk::IPC_HANDLER_NAME) +
           ": {postMessage(m) { sent = JSON.parse(JSON.stringify(m)); }}}};" +
           shell::gtk::top_frame_bridge_script(TOKEN) + "window.webkit.messageHandlers." +
           shell::gtk::IPC_HANDLER_NAME + ".postMessage(" + message + "); sent";
  }

  // Read and dispatched as the seam does, from the main window's page.
  test::Answer post(const json& message) {
    shell::Invocation call = read(message);
    call.origin.window_label = "main";
    call.origin.page_url = "app://localhost/";
    return test::dispatch(runtime, bridge, call.command, call.args.json, call.origin);
  }

  test::TempDir dir;
  test::TestRuntime runtime;
  JSCContext* js;
  shell::AppService app;
  shell::CommandBridge bridge;
};

TEST_F(IpcMessage, KeepsEveryByteOfTheCommandName) {
  for (const std::string& name : {"encrypt_api_key\0"s, "is_desktop\0x"s, "\0"s, "a\x01\x7f"s}) {
    EXPECT_EQ(read({{"cmd", name}, {"args", json::object()}}).command, name) << json(name).dump();
  }
}

TEST_F(IpcMessage, NamesWithNulOrOtherControlBytesAreUnknownOrRefused) {
  const json encrypt_args{{"plain", "key"}, {"salt", "salt"}, {"version", "1"}};
  struct Row {
    std::string name;
    std::string error;
  };
  const Row rows[] = {
      {"encrypt_api_key\0"s, "Command encrypt_api_key\0 not found"s},
      {"encrypt_api_key\0.extra"s, "Command encrypt_api_key\0.extra not found"s},
      {"is_desktop\0"s, "Command is_desktop\0 not found"s},
      {"is_desktop\n"s, "Command is_desktop\n not found"},
      {"\tis_desktop"s, "Command \tis_desktop not found"},
      {"is_desktop\x7f"s, "Command is_desktop\x7f not found"},
      {"is_\x1b"
       "desktop"s,
       "Command is_\x1b"
       "desktop not found"},
      {"plugin:app|version\0"s, "Command plugin:app|version\0 not allowed by ACL"s},
      {"plugin:app\0|version"s, "Command plugin:app\0|version not allowed by ACL"s},
      {"plugin:app|version\r"s, "Command plugin:app|version\r not allowed by ACL"},
  };
  for (const Row& row : rows) {
    auto answer = post({{"cmd", row.name}, {"args", encrypt_args}, {"frame", TOKEN}});
    EXPECT_FALSE(answer.ok) << json(row.name).dump();
    EXPECT_EQ(answer.value, json(row.error)) << json(row.name).dump();
  }
  // The same names without the stray bytes are answered.
  EXPECT_TRUE(post({{"cmd", "encrypt_api_key"}, {"args", encrypt_args}, {"frame", TOKEN}}).ok);
  EXPECT_EQ(post({{"cmd", "plugin:app|version"}, {"args", json::object()}, {"frame", TOKEN}}).value, json("0.2.12"));
}

TEST_F(IpcMessage, OnlyAMessageCarryingTheTopFramesTokenComesFromTheTopFrame) {
  EXPECT_TRUE(read({{"cmd", "x"}, {"frame", TOKEN}}).origin.top_frame);
  for (const json& frame : {json(nullptr), json(""), json("top-frame-toke"), json("top-frame-token\0"s),
                            json(std::string(TOKEN) + "x"), json(1), json::array({TOKEN}), json({{"t", TOKEN}})}) {
    EXPECT_FALSE(read({{"cmd", "x"}, {"frame", frame}}).origin.top_frame) << frame.dump();
  }
  EXPECT_FALSE(read({{"cmd", "x"}}).origin.top_frame);

  // From a frame, a service command gets the refusal a foreign page gets;
  // the application's own commands keep their rule.
  auto refused = post({{"cmd", "plugin:app|version"}, {"args", json::object()}, {"frame", "guess"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, json("Command plugin:app|version not allowed by ACL"));
  EXPECT_EQ(post({{"cmd", "is_desktop"}, {"args", json::object()}}).value, json(true));
}

TEST_F(IpcMessage, TypedArraysAndBuffersArriveAsEveryByteTheyView) {
  struct Row {
    const char* args;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<std::uint8_t> one_f64 = {0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
  const Row rows[] = {
      {"new Uint8Array([1, 2, 3])", {1, 2, 3}},
      {"new Uint8Array(0)", {}},
      {"new Uint16Array([0x0102, 0x0304])", {2, 1, 4, 3}},
      {"new Int32Array([-2, 1])", {0xfe, 0xff, 0xff, 0xff, 1, 0, 0, 0}},
      {"new Float32Array([1])", {0, 0, 0x80, 0x3f}},
      {"new Float64Array([1])", one_f64},
      {"new BigInt64Array([-1n])", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
      {"new Uint16Array([1, 2, 3, 4]).subarray(1, 3)", {2, 0, 3, 0}},
      {"new Uint8Array([9, 8, 7, 6]).subarray(2)", {7, 6}},
      {"new Float64Array(new ArrayBuffer(24), 8, 1).fill(1)", one_f64},
      {"new Uint32Array([0x04030201]).buffer", {1, 2, 3, 4}},
  };
  for (const Row& row : rows) {
    auto call = read_script(std::string("({cmd: 'x', args: ") + row.args + "})");
    EXPECT_TRUE(call.args.is_bytes) << row.args;
    EXPECT_EQ(call.args.bytes, row.bytes) << row.args;
    auto posted = read_script(through_top_frame_script(std::string("({cmd: 'x', args: ") + row.args + "})"));
    EXPECT_TRUE(posted.args.is_bytes) << row.args;
    EXPECT_EQ(posted.args.bytes, row.bytes) << row.args;
    EXPECT_TRUE(posted.origin.top_frame) << row.args;
  }
  for (const char* list : {"[1, 256]", "[-1]", "[1.5]", "['1']", "[[1]]"}) {
    JSCValue* value = jsc_context_evaluate(js, (std::string("({cmd: 'x', bytes: ") + list + "})").c_str(), -1);
    auto call = shell::gtk::read_ipc_message(value, TOKEN);
    g_object_unref(value);
    ASSERT_FALSE(call) << list;
    EXPECT_EQ(call.error().message, "invalid args for command `x`: a byte payload must be a list of bytes") << list;
  }
  struct Size {
    const char* type;
    std::size_t element_bytes;
  };
  for (const Size& size : {Size{"Uint8Array", 1}, Size{"Uint16Array", 2}, Size{"Int32Array", 4},
                           Size{"Float32Array", 4}, Size{"Float64Array", 8}, Size{"BigInt64Array", 8}}) {
    for (std::size_t length : {1u, 1000u, 65537u}) {
      auto call = read_script("({cmd: 'x', args: new " + std::string(size.type) + "(" + std::to_string(length) + ")})");
      EXPECT_EQ(call.args.bytes.size(), length * size.element_bytes) << size.type << " of " << length;
    }
  }
}

// Before anything is converted: a message past the limits is refused,
// whoever sent it. The engine hands a typed array over as an object of its
// bytes; one read here directly (as only a test can make) counts its bytes.
TEST_F(IpcMessage, MessagesPastTheLimitsAreRefusedUnread) {
  const std::string too_large = shell::message_too_large_text();
  const std::string values = std::to_string(shell::MAX_MESSAGE_VALUES);
  const std::string bytes = std::to_string(shell::MAX_MESSAGE_BYTES);
  struct Row {
    const char* name;
    std::string message;  // a script's value
    bool within;
  };
  const Row rows[] = {
      {"a frame's 5 MiB typed array", "({cmd: 'is_desktop', args: new Uint8Array(5 << 20)})", false},
      {"the same as the engine hands it over",
       "(() => { const a = {}; for (let i = 0; i < " + values +
           " + 1; i++) a[i] = 0; return {cmd: 'is_desktop', args: a}; })()",
       false},
      {"one value too many", "({cmd: 'x', args: {list: new Array(" + values + " - 3).fill(0)}})", false},
      {"as many values as allowed", "({cmd: 'x', args: {list: new Array(" + values + " - 4).fill(0)}})", true},
      // The names and texts "cmd", "x", "args" and "text" hold 12 bytes.
      {"a text one byte too long", "({cmd: 'x', args: {text: 'a'.repeat(" + bytes + " - 11)}})", false},
      {"a text as long as allowed", "({cmd: 'x', args: {text: 'a'.repeat(" + bytes + " - 12)}})", true},
      {"a command name past the limit", "({cmd: 'x'.repeat(" + bytes + " + 1)})", false},
      {"a frame token past the limit", "({cmd: 'x', frame: 't'.repeat(" + bytes + " + 1)})", false},
      {"names past the limit",
       "(() => { const a = {}; for (let i = 0; i < 64; i++) a['k'.repeat(70000) + i] = 0;"
       " return {cmd: 'x', args: a}; })()",
       false},
      {"a byte payload within the text limit", "({cmd: 'x', args: new Uint8Array(" + bytes + " - 8)})", true},
  };
  for (const Row& row : rows) {
    JSCValue* value = jsc_context_evaluate(js, row.message.c_str(), static_cast<gssize>(row.message.size()));
    auto call = shell::gtk::read_ipc_message(value, TOKEN);
    g_object_unref(value);
    EXPECT_EQ(call.ok(), row.within) << row.name << (call ? "" : ": " + call.error().message);
    if (!call) {
      EXPECT_EQ(call.error().message, too_large) << row.name;
    }
  }
  // A frame's service command is refused by the access check; what it
  // carries is not even read.
  auto call = read_script("({cmd: 'plugin:store|set', args: {key: 'k', value: 'v'}, frame: 'guess'})");
  EXPECT_FALSE(call.origin.top_frame);
  EXPECT_EQ(call.command, "plugin:store|set");
  EXPECT_EQ(call.args.json, json::object());
}

// The guard every frame runs first, over a stand-in of the engine's handler
// that keeps what would be handed to the engine: each row tries to get a
// large message past it.
TEST_F(IpcMessage, TheFrameGuardHandsTheEngineNothingPastTheLimits) {
  const std::string setup =
      // Kept as text at once, out of reach of what a row changes afterwards.
      "globalThis.window = globalThis; var handed = ''; var answered = '';"
      "const keep = (m) => JSON.stringify(m, (k, v) => ArrayBuffer.isView(v) || v instanceof ArrayBuffer ? 'bytes' : "
      "v);"
      "class UserMessageHandler { postMessage(m) { handed += (handed ? ',' : '') + keep(m);"
      " return Promise.resolve({ok: true}); } }"
      "window.webkit = {messageHandlers: {" +
      std::string(shell::gtk::IPC_HANDLER_NAME) + ": new UserMessageHandler()}};" + shell::gtk::frame_guard_script() +
      "var handler = window.webkit.messageHandlers." + shell::gtk::IPC_HANDLER_NAME +
      ";"
      "var post = (m) => handler.postMessage(m).then((r) => { answered += keep(r); });"
      "var big = () => new Uint8Array(5 << 20);";
  struct Row {
    const char* name;
    const char* attack;
    const char* handed;  // what reached the engine, as JSON
  };
  const Row rows[] = {
      {"a 5 MiB typed array", "post({cmd: 'is_desktop', args: big()})", "[]"},
      {"a typed array just past the count of values", "post({cmd: 'x', args: new Uint8Array(65536)})", "[]"},
      {"its byte length made to read 0",
       "Object.defineProperty(Object.getPrototypeOf(Uint8Array.prototype), 'byteLength', {get: () => 0});"
       "post({cmd: 'x', args: big()})",
       "[]"},
      {"a buffer's byte length made to read 0",
       "Object.defineProperty(ArrayBuffer.prototype, 'byteLength', {get: () => 0}); post({cmd: 'x', args: "
       "big().buffer})",
       "[]"},
      {"a list of 100000 numbers", "post({cmd: 'x', args: {l: new Array(100000).fill(1)}})", "[]"},
      {"a list that says it is short",
       "const l = new Proxy([1], {get: (t, k) => k === 'length' ? 1 : big()});"
       "post({cmd: 'x', args: {l}})",
       "[]"},
      {"an object that shows one key and hands a large value",
       "post({cmd: 'x', args: new Proxy({}, {ownKeys: () => ['a'], getOwnPropertyDescriptor: () => "
       "({value: 0, enumerable: true, configurable: true}), get: () => big()})})",
       "[]"},
      {"toJSON that answers a large value", "post({cmd: 'x', args: {toJSON: () => big()}})", "[]"},
      {"a setter on the list prototype that swaps in a large value",
       "Object.defineProperty(Array.prototype, '0', {set(v) { Object.defineProperty(this, '0', {value: big()}); },"
       " configurable: true}); post({cmd: 'x', args: {l: [7]}})",
       R"([{"cmd":"x","args":{"l":[7]}}])"},
      {"a setter on the object prototype that swaps in a large value",
       "Object.defineProperty(Object.prototype, 'k', {set(v) { Object.defineProperty(this, 'k', {value: big()}); },"
       " configurable: true}); post({cmd: 'x', args: {k: 7}})",
       R"([{"cmd":"x","args":{"k":7}}])"},
      {"a getter that answers small, then large",
       "let n = 0; post({cmd: 'x', get args() { return n++ ? big() : 'small'; }})", R"([{"cmd":"x","args":"small"}])"},
      {"the guarded post replaced",
       "try { Object.getPrototypeOf(handler).postMessage = (m) => { handed += keep(m); }; } catch {}"
       "try { Object.defineProperty(Object.getPrototypeOf(handler), 'postMessage', {value: (m) => { handed += keep(m); "
       "}}); }"
       " catch {}"
       "post({cmd: 'x', args: big()})",
       "[]"},
      {"a message within the limits", "post({cmd: 'x', args: {list: [1, 'two', null, true], n: {m: 3}}})",
       R"([{"cmd":"x","args":{"list":[1,"two",null,true],"n":{"m":3}}}])"},
  };
  for (const Row& row : rows) {
    JSCContext* context = jsc_context_new();
    std::string source = setup + row.attack + "; '[' + handed + ']'";
    JSCValue* handed = jsc_context_evaluate(context, source.c_str(), static_cast<gssize>(source.size()));
    char* text = jsc_value_to_string(handed);
    EXPECT_EQ(std::string(text), row.handed) << row.name;
    g_free(text);
    g_object_unref(handed);
    if (std::string(row.handed) == "[]") {
      JSCValue* answered = jsc_context_evaluate(context, "answered", -1);
      char* answer = jsc_value_to_string(answered);
      EXPECT_EQ(json::parse(answer, nullptr, false),
                json({{"ok", false}, {"error", shell::message_too_large_text()}, {"code", "invalid_args"}}))
          << row.name;
      g_free(answer);
      g_object_unref(answered);
    }
    g_object_unref(context);
  }
}

// A flood from a frame, as the guard in that frame meets it: past its
// budget a message is refused before it is even read, so a loop of hundreds
// of large messages hands the engine one and ends at once; with messages
// unanswered a frame waits for them. The top page counts nothing.
TEST_F(IpcMessage, TheFrameGuardKeepsEachFrameToItsBudget) {
  auto run = [](bool top, const std::string& attack) {
    const std::string setup =
        "globalThis.window = globalThis;" + std::string(top ? "globalThis.top = globalThis;" : "") +
        // Time stands still, unless a row moves it: nothing refills meanwhile.
        "var clock = 0; Date.now = () => clock;"
        "var handed = 0; var read = 0; var refused = {}; var answer = () => Promise.resolve({ok: true});"
        "class UserMessageHandler { postMessage(m) { handed++; return answer(); } }"
        "window.webkit = {messageHandlers: {" +
        std::string(shell::gtk::IPC_HANDLER_NAME) + ": new UserMessageHandler()}};" + shell::gtk::frame_guard_script() +
        "var handler = window.webkit.messageHandlers." + shell::gtk::IPC_HANDLER_NAME +
        ";"
        "var post = (m) => handler.postMessage(m).then((r) => { if (!r.ok) refused[r.error] = (refused[r.error] || 0) "
        "+ "
        "1; });"
        // A message that notes each time the guard reads it.
        "var watched = () => ({cmd: 'is_desktop', get args() { read++; return {}; }});";
    JSCContext* context = jsc_context_new();
    std::string source = setup + attack + "; 0";
    g_object_unref(jsc_context_evaluate(context, source.c_str(), static_cast<gssize>(source.size())));
    // Read once the answers' promises have settled.
    JSCValue* result = jsc_context_evaluate(context, "JSON.stringify({handed, read, refused})", -1);
    char* text = jsc_value_to_string(result);
    json outcome = json::parse(text);
    g_free(text);
    g_object_unref(result);
    g_object_unref(context);
    return outcome;
  };
  const json over = shell::frame_over_budget_text();
  const auto refused = [&over](int count) { return json({{over.get<std::string>(), count}}); };
  const std::string values_flood =
      "const m = {cmd: 'is_desktop', args: {list: new Array(64990).fill(1)}}; for (let i = 0; i < 600; i++) post(m);"
      "post(watched())";
  const std::string bytes_flood =
      "const m = {cmd: 'is_desktop', args: {text: 'x'.repeat((4 << 20) - 100)}}; for (let i = 0; i < 1000; i++) "
      "post(m); post(watched())";

  // Larger than a frame's budget holds: not even the first reaches the engine.
  EXPECT_EQ(run(false, values_flood), json({{"handed", 0}, {"read", 0}, {"refused", refused(601)}}));
  EXPECT_EQ(run(false, bytes_flood), json({{"handed", 0}, {"read", 0}, {"refused", refused(1001)}}));
  // Within it: one, then the rest refused unread.
  EXPECT_EQ(run(false,
                "const m = {cmd: 'is_desktop', args: {list: new Array(4000).fill(1)}};"
                "for (let i = 0; i < 600; i++) post(m); post(watched())"),
            json({{"handed", 1}, {"read", 0}, {"refused", refused(600)}}));
  // Small messages, each awaited: as many as the budget holds a second, and
  // half as many again half a second later.
  const int per_second = static_cast<int>(shell::FRAME_MESSAGES_PER_SECOND);
  EXPECT_EQ(run(false,
                "(async () => { for (let i = 0; i < 40; i++) await post({cmd: 'is_desktop'}); clock += 500;"
                " for (let i = 0; i < 40; i++) await post({cmd: 'is_desktop'}); })()"),
            json({{"handed", per_second * 3 / 2}, {"read", 0}, {"refused", refused(80 - per_second * 3 / 2)}}));
  // Unanswered messages: no more than the bound wait.
  const int in_flight = static_cast<int>(shell::FRAME_MESSAGES_IN_FLIGHT);
  EXPECT_EQ(run(false, "answer = () => new Promise(() => {}); for (let i = 0; i < 12; i++) post({cmd: 'is_desktop'})"),
            json({{"handed", in_flight}, {"read", 0}, {"refused", refused(12 - in_flight)}}));
  // The top page's own messages are not counted.
  EXPECT_EQ(run(true,
                "const m = {cmd: 'is_desktop', args: {list: new Array(64990).fill(1)}};"
                "for (let i = 0; i < 20; i++) post(m); post(watched())"),
            json({{"handed", 21}, {"read", 1}, {"refused", json::object()}}));
}

// The window's own count over its frames, for a frame that got past its
// guard: a frame's messages past it are refused before they are counted
// or converted; the top frame's are never refused.
TEST_F(IpcMessage, TheWindowKeepsItsFramesToTheirBudget) {
  const std::string over = shell::frame_over_budget_text();
  auto message = [this](int values, const std::string& frame) {
    std::string source = "({cmd: 'is_desktop', args: {list: new Array(" + std::to_string(values) +
                         ").fill(1)}, frame: '" + frame + "'})";
    return jsc_context_evaluate(js, source.c_str(), -1);
  };
  struct Row {
    const char* name;
    int values;
    int admitted;
  };
  const Row rows[] = {
      {"600 messages of 65,000 values", 64990, 0},
      {"600 messages of 100 values: the messages the window's budget holds a second", 100,
       static_cast<int>(shell::FRAME_MESSAGES_PER_SECOND * shell::WINDOW_FRAMES_BUDGET_FACTOR)},
  };
  for (const Row& row : rows) {
    shell::FrameBudget frames(shell::WINDOW_FRAMES_BUDGET_FACTOR);
    JSCValue* flood = message(row.values, "guess");
    int admitted = 0;
    int over_budget = 0;
    for (int i = 0; i < 600; ++i) {
      auto call = shell::gtk::read_ipc_message(flood, TOKEN, &frames);
      if (call) ++admitted;
      if (!call && call.error().message == over) ++over_budget;
    }
    EXPECT_EQ(admitted, row.admitted) << row.name;
    EXPECT_EQ(over_budget, 600 - row.admitted) << row.name;
    g_object_unref(flood);
    // The top frame's own messages are never counted, however spent the frames' budget.
    JSCValue* own = message(64990, TOKEN);
    for (int i = 0; i < 5; ++i) {
      auto call = shell::gtk::read_ipc_message(own, TOKEN, &frames);
      ASSERT_TRUE(call) << row.name << ": " << i;
      EXPECT_TRUE(call->origin.top_frame);
    }
    g_object_unref(own);
  }
}

// A page that reads only `error` keeps reading the message; the code sits beside it.
TEST(ReplyEnvelope, CarriesTheCodeBesideTheMessage) {
  using nlohmann::json;
  EXPECT_EQ(json::parse(shell::gtk::reply_envelope(shell::Reply::success(json{{"a", 1}}))),
            (json{{"ok", true}, {"value", {{"a", 1}}}}));
  EXPECT_EQ(
      json::parse(shell::gtk::reply_envelope(shell::Reply::failure({"update_refused", "The update was refused: x"}))),
      (json{{"ok", false}, {"error", "The update was refused: x"}, {"code", "update_refused"}}));
}

TEST(FrameBudget, RefillsAtItsRatesUpToOneSecondsWorth) {
  using namespace std::chrono_literals;
  using Allowance = std::optional<shell::FrameBudget::Allowance>;
  auto values_left = [](const Allowance& left) { return left ? static_cast<long>(left->values) : -1L; };
  auto t0 = shell::FrameBudget::Clock::time_point{};
  shell::FrameBudget budget(1, t0);
  EXPECT_EQ(values_left(budget.allowance(t0)), 4096);
  for (int i = 0; i < static_cast<int>(shell::FRAME_MESSAGES_PER_SECOND); ++i) budget.charge(1, 1, t0);
  EXPECT_EQ(values_left(budget.allowance(t0)), -1) << "no message left";
  EXPECT_EQ(values_left(budget.allowance(t0 + 100ms)), 4096);  // 1.6 messages back, the values full
  budget.charge(10'000, 0, t0 + 100ms);                        // 5,904 values in debt: paid after 1.44 s
  EXPECT_EQ(values_left(budget.allowance(t0 + 1500ms)), -1);
  EXPECT_NEAR(values_left(budget.allowance(t0 + 1600ms)), 240, 1);
  // Idle for long, it holds one second's worth, not more.
  EXPECT_EQ(values_left(budget.allowance(t0 + 1h)), 4096);
  for (int i = 0; i < static_cast<int>(shell::FRAME_MESSAGES_PER_SECOND); ++i) budget.charge(0, 0, t0 + 1h);
  EXPECT_EQ(values_left(budget.allowance(t0 + 1h)), -1);
}

}  // namespace
}  // namespace veltrano
