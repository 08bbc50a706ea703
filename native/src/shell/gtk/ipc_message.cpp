#include "shell/gtk/ipc_message.h"

namespace veltrano::shell::gtk {
namespace {

std::string take_string(char* text) {
  std::string value = text ? text : "";
  g_free(text);
  return value;
}

// Every byte of a JavaScript string, NULs included: a C string would end at
// the first one and turn "name\0…" into "name".
std::string string_bytes(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", data ? size : 0);
  g_bytes_unref(bytes);
  return text;
}

}  // namespace

Invocation read_ipc_message(JSCValue* message, std::string_view top_frame_token) {
  Invocation call;
  if (!jsc_value_is_object(message)) return call;
  JSCValue* command = jsc_value_object_get_property(message, "cmd");
  if (jsc_value_is_string(command)) call.command = string_bytes(command);
  g_object_unref(command);

  JSCValue* frame = jsc_value_object_get_property(message, "frame");
  if (!top_frame_token.empty() && jsc_value_is_string(frame)) {
    call.origin.top_frame = string_bytes(frame) == top_frame_token;
  }
  g_object_unref(frame);

  JSCValue* args = jsc_value_object_get_property(message, "args");
  if (jsc_value_is_typed_array(args) || jsc_value_is_array_buffer(args)) {
    call.args.is_bytes = true;
    gsize length = 0;
    const auto* data = static_cast<const std::uint8_t*>(
        jsc_value_is_typed_array(args) ? jsc_value_typed_array_get_data(args, &length)
                                       : jsc_value_array_buffer_get_data(args, &length));
    if (data) call.args.bytes.assign(data, data + length);
  } else if (!jsc_value_is_undefined(args)) {
    std::string text = take_string(jsc_value_to_json(args, 0));
    call.args.json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (call.args.json.is_discarded()) call.args.json = nlohmann::json::object();
  }
  g_object_unref(args);
  return call;
}

std::string reply_envelope(bool ok, const nlohmann::json& payload) {
  nlohmann::json envelope{{"ok", ok}};
  envelope[ok ? "value" : "error"] = payload;
  return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace veltrano::shell::gtk
