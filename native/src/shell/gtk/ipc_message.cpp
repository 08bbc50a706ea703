#include "shell/gtk/ipc_message.h"

#include <algorithm>

#include "shell/frame_budget.h"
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
constexpr const char* TOKEN_CHECK_KEY = "veltrano-token-check";

// A script function made once per script context of the engine's.
JSCValue* function_in(JSCContext* context, const char* key, const std::string& source) {
  if (auto* made = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(context), key))) return made;
  JSCValue* function = jsc_context_evaluate(context, source.c_str(), static_cast<gssize>(source.size()));
  g_object_set_data_full(G_OBJECT(context), key, function, g_object_unref);
  return function;
}

// The message's size counted up to the given limits, without converting anything.
JSCValue* message_check_in(JSCContext* context) {
  return function_in(context, MESSAGE_CHECK_KEY,
                     "((copyWithin) => (message, maxValues, maxBytes) => {"
                     " const checked = copyWithin(message, maxValues, maxBytes);"
                     " return [checked.within, !!checked.tooDeep, checked.values, checked.bytes]; })(" +
                         message_copier_source(false) + ")");
}

// Whether the message carries exactly the top frame's token, compared
// without converting it (a frame may send a token of megabytes).
JSCValue* token_check_in(JSCContext* context) {
  return function_in(context, TOKEN_CHECK_KEY,
                     "((message, token) => typeof message.frame === 'string' && message.frame === token)");
}

struct MessageCheck {
  bool within = false;
  bool too_deep = false;
  std::size_t values = 0;
  std::size_t bytes = 0;
};

MessageCheck check_message(JSCValue* message, std::size_t max_values, std::size_t max_bytes) {
  JSCContext* context = jsc_value_get_context(message);
  JSCValue* result = jsc_value_function_call(message_check_in(context), JSC_TYPE_VALUE, message, G_TYPE_DOUBLE,
                                             static_cast<double>(max_values), G_TYPE_DOUBLE,
                                             static_cast<double>(max_bytes), G_TYPE_NONE);
  MessageCheck check;
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);  // counts as too large: nothing of it is read
  } else if (jsc_value_is_array(result)) {
    auto item = [result](guint index) { return jsc_value_object_get_property_at_index(result, index); };
    auto flag = [&item](guint index) {
      JSCValue* value = item(index);
      bool set = jsc_value_to_boolean(value);
      g_object_unref(value);
      return set;
    };
    auto count = [&item](guint index) {
      JSCValue* value = item(index);
      double number = jsc_value_to_double(value);
      g_object_unref(value);
      return number > 0 ? static_cast<std::size_t>(number) : std::size_t{0};
    };
    check = MessageCheck{flag(0), flag(1), count(2), count(3)};
  }
  g_object_unref(result);
  return check;
}

// Whether the message comes from the top frame.
bool carries_token(JSCValue* message, std::string_view top_frame_token) {
  if (top_frame_token.empty()) return false;
  JSCContext* context = jsc_value_get_context(message);
  std::string token(top_frame_token);
  JSCValue* same = jsc_value_function_call(token_check_in(context), JSC_TYPE_VALUE, message, G_TYPE_STRING,
                                           token.c_str(), G_TYPE_NONE);
  bool top = !jsc_context_get_exception(context) && jsc_value_to_boolean(same);
  jsc_context_clear_exception(context);
  g_object_unref(same);
  return top;
}

}  // namespace

Result<Invocation> read_ipc_message(JSCValue* message, std::string_view top_frame_token, FrameBudget* frames) {
  Invocation call;
  if (!jsc_value_is_object(message)) return call;
  // Who calls, whether a frame has any budget left, and how much the message
  // holds, before anything is converted.
  call.origin.top_frame = carries_token(message, top_frame_token);
  FrameBudget* budget = call.origin.top_frame ? nullptr : frames;
  std::size_t max_values = MAX_MESSAGE_VALUES;
  std::size_t max_bytes = MAX_MESSAGE_BYTES;
  if (budget) {
    auto left = budget->allowance();
    if (!left) return Error{"over_budget", frame_over_budget_text()};
    max_values = std::min(max_values, left->values);
    max_bytes = std::min(max_bytes, left->bytes);
  }
  MessageCheck check = check_message(message, max_values, max_bytes);
  bool past_the_limit = !check.within && (check.values > MAX_MESSAGE_VALUES || check.bytes > MAX_MESSAGE_BYTES);
  // What was counted is spent, unless the message is refused whatever the budget.
  if (budget && !past_the_limit) budget->charge(check.values, check.bytes);
  if (!check.within && !check.too_deep) {
    if (budget && !past_the_limit) return Error{"over_budget", frame_over_budget_text()};
    return Error{"message_too_large", message_too_large_text()};
  }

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

std::string reply_envelope(const Reply& reply) {
  nlohmann::json envelope{{"ok", reply.ok}};
  envelope[reply.ok ? "value" : "error"] = reply.value;
  if (!reply.ok) envelope["code"] = reply.code;
  return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace veltrano::shell::gtk
