// Page messages as the engine hands them over, read by the platform seam and
// dispatched with the real command handler and capability tables.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include "host/command_handler.h"
#include "shell/app_builder.h"
#include "shell/gtk/ipc_message.h"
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
  shell::Invocation read(const json& message) {
    std::string source = "(" + message.dump() + ")";
    JSCValue* value = jsc_context_evaluate(js, source.c_str(), static_cast<gssize>(source.size()));
    shell::Invocation call = shell::gtk::read_ipc_message(value, TOKEN);
    g_object_unref(value);
    return call;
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
      {"is_\x1b" "desktop"s, "Command is_\x1b" "desktop not found"},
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

}  // namespace
}  // namespace veltrano
