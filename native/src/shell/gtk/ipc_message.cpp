#include "shell/gtk/ipc_message.h"

#include "shell/gtk/page_bridge.h"
#include "shell/json_limits.h"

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

// The bytes a typed array views (from its offset, its length in bytes, not
// in elements) or the whole of an array buffer.
std::vector<std::uint8_t> view_bytes(JSCValue* args) {
  gsize size = 0;
  const void* data = nullptr;
  if (jsc_value_is_typed_array(args)) {
    data = jsc_value_typed_array_get_data(args, nullptr);
    size = jsc_value_typed_array_get_size(args);
  } else {
    data = jsc_value_array_buffer_get_data(args, &size);
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}

// A byte payload as the top frame's script sends it: a list of bytes.
Status read_byte_list(JSCValue* list, InvokeArgs& out) {
  auto value = parse_json_within_limits(take_string(jsc_value_to_json(list, 0)));
  if (!value || !value->is_array()) return Error{"invalid_args", "a byte payload must be a list of bytes"};
  out.is_bytes = true;
  out.bytes.reserve(value->size());
  for (const auto& byte : *value) {
    if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) {
      return Error{"invalid_args", "a byte payload must be a list of bytes"};
    }
    out.bytes.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
  }
  return ok_status();
}

Status read_json_args(JSCValue* args, InvokeArgs& out) {
  JSCContext* context = jsc_value_get_context(args);
  std::string text = take_string(jsc_value_to_json(args, 0));
  if (JSCException* exception = jsc_context_get_exception(context)) {
    std::string message = take_string(jsc_exception_to_string(exception));
    jsc_context_clear_exception(context);
    return Error{"invalid_args", message};
  }
  auto value = parse_json_within_limits(text);
  if (!value && value.error().code == JSON_TOO_DEEP) return value.error();
  // What is not JSON at all (a function, a lone surrogate) counts as no arguments.
  out.json = value ? std::move(*value) : nlohmann::json::object();
  return ok_status();
}

constexpr const char* MESSAGE_CHECK_KEY = "veltrano-message-check";

// The check's script, made once per script context of the engine's: the
// message's frame token compared with the top frame's, and its size counted
// up to the limits, both without converting anything.
JSCValue* message_check_in(JSCContext* context) {
  if (auto* made = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(context), MESSAGE_CHECK_KEY))) return made;
  std::string source =
      "((copyWithin) => (message, token) => { const checked = copyWithin(message);"
      " return [typeof message.frame === 'string' && message.frame === token, checked.within, !!checked.tooDeep]; })(" +
      message_copier_source(false) + ")";
  JSCValue* check = jsc_context_evaluate(context, source.c_str(), static_cast<gssize>(source.size()));
  g_object_set_data_full(G_OBJECT(context), MESSAGE_CHECK_KEY, check, g_object_unref);
  return check;
}

struct MessageCheck {
  bool top_frame = false;
  bool within = false;
  bool too_deep = false;
};

MessageCheck check_message(JSCValue* message, std::string_view top_frame_token) {
  JSCContext* context = jsc_value_get_context(message);
  std::string token(top_frame_token);
  JSCValue* result = jsc_value_function_call(message_check_in(context), JSC_TYPE_VALUE, message, G_TYPE_STRING,
                                             token.c_str(), G_TYPE_NONE);
  MessageCheck check;
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);  // counts as too large: nothing of it is read
  } else if (jsc_value_is_array(result)) {
    auto flag = [result](guint index) {
      JSCValue* value = jsc_value_object_get_property_at_index(result, index);
      bool set = jsc_value_to_boolean(value);
      g_object_unref(value);
      return set;
    };
    check = MessageCheck{!token.empty() && flag(0), flag(1), flag(2)};
  }
  g_object_unref(result);
  return check;
}

}  // namespace

Result<Invocation> read_ipc_message(JSCValue* message, std::string_view top_frame_token) {
  Invocation call;
  if (!jsc_value_is_object(message)) return call;
  // Who calls and how much, before anything is converted.
  MessageCheck check = check_message(message, top_frame_token);
  call.origin.top_frame = check.top_frame;
  if (!check.within && !check.too_deep) return Error{"message_too_large", message_too_large_text()};

  JSCValue* command = jsc_value_object_get_property(message, "cmd");
  if (jsc_value_is_string(command)) call.command = string_bytes(command);
  g_object_unref(command);
  if (!check.within) {
    return Error{"invalid_args", "invalid args for command `" + call.command + "`: " + json_too_deep_text()};
  }
  // The access check refuses a frame's service command whatever it carries.
  if (!call.origin.top_frame && call.command.rfind("plugin:", 0) == 0) return call;

  JSCValue* args = jsc_value_object_get_property(message, "args");
  JSCValue* byte_list = jsc_value_object_get_property(message, "bytes");
  Status read = ok_status();
  if (jsc_value_is_array(byte_list)) {
    read = read_byte_list(byte_list, call.args);
  } else if (jsc_value_is_typed_array(args) || jsc_value_is_array_buffer(args)) {
    call.args.is_bytes = true;
    call.args.bytes = view_bytes(args);
  } else if (!jsc_value_is_undefined(args)) {
    read = read_json_args(args, call.args);
  }
  g_object_unref(byte_list);
  g_object_unref(args);
  if (!read) return Error{"invalid_args", "invalid args for command `" + call.command + "`: " + read.error().message};
  return call;
}

std::string reply_envelope(bool ok, const nlohmann::json& payload) {
  nlohmann::json envelope{{"ok", ok}};
  envelope[ok ? "value" : "error"] = payload;
  return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace veltrano::shell::gtk
