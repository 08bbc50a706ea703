// The command bridge's side of a page message: read in the engine's own
// value form (JavaScriptCore) with its frame token and size limits, then
// dispatched through the access check to the application's command handler
// or a service. The first byte says whether the message carries the top
// frame's token and whether its arguments are a byte array; the rest is the
// message as JSON.
#include <jsc/jsc.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "context/access_authority.h"
#include "host/command_handler.h"
#include "shell/app_builder.h"
#include "shell/command_bridge.h"
#include "shell/gtk/ipc_message.h"

namespace {

using namespace veltrano;

constexpr const char* TOKEN = "top-frame-token";

// Stands for every service: answers with what it was given.
class EchoService final : public shell::Service {
 public:
  std::string_view key() const override { return "store"; }
  void handle(const shell::ServiceCall& call, const shell::Responder& responder) override {
    responder.resolve(call.args.is_bytes ? nlohmann::json(call.args.bytes.size()) : call.args.json);
  }
};

struct Bridge {
  JSCContext* js = jsc_context_new();
  context::AccessAuthority authority{context::generated_access_tables()};
  EchoService echo;
  shell::CommandBridge bridge{{&echo}, &host::dispatch_invoke, shell::access_check_for(authority)};
};

Bridge& bridge() {
  static Bridge* made = new Bridge;  // lives as long as the engine's context
  return *made;
}

}  // namespace

// The engine's context and the tables once, before the first input's time
// starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)bridge();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Bridge& b = bridge();
  const std::uint8_t flags = data[0];
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  JSCValue* message = jsc_value_new_from_json(b.js, text.c_str());
  if (jsc_context_get_exception(b.js)) jsc_context_clear_exception(b.js);
  if (!message) return 0;
  if (jsc_value_is_object(message)) {
    if (flags & 1) {
      JSCValue* token = jsc_value_new_string(b.js, TOKEN);
      jsc_value_object_set_property(message, "frame", token);
      g_object_unref(token);
    }
    if (flags & 2) {
      JSCValue* bytes = jsc_value_new_typed_array(b.js, JSC_TYPED_ARRAY_UINT8, text.size());
      gsize length = 0;
      if (void* target = jsc_value_typed_array_get_data(bytes, &length)) std::memcpy(target, text.data(), length);
      jsc_value_object_set_property(message, "args", bytes);
      g_object_unref(bytes);
    }
  }
  auto call = shell::gtk::read_ipc_message(message, TOKEN);
  g_object_unref(message);
  if (!call) return 0;
  call->origin.window_label = "main";
  call->origin.page_url = "app://localhost/";
  b.bridge.dispatch(*call, shell::Responder([](const shell::Reply& reply) {
    // The reply goes back to the page as text.
    (void)shell::gtk::reply_envelope(reply);
  }));
  return 0;
}
