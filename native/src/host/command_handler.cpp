/*
 * Answers the application's own commands, which arrive by name from the shell. dispatch_invoke
 * picks the command, and encrypt reads its three string arguments, hands them to the credential
 * cipher and sends the result back. Each path through encrypt uses the responder exactly once,
 * with either a rejection or a result. Type errors get their wording from describe_json_value.
 */
#include "host/command_handler.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "host/crypto.h"
#include "shell/service_args.h"

namespace veltrano::host {
namespace {

constexpr const char* IS_DESKTOP = "is_desktop";
constexpr const char* ENCRYPT_API_KEY = "encrypt_api_key";

std::string format_float(double value) {
  // Whole numbers keep one decimal, so 5.0 gives "5.0"; 2.5 goes to the JSON writer instead. The
  // 1e16 bound limits the text to 19 characters with a sign, well within the buffer.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e16) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.1f", value);
    return buffer.data();
  }
  return nlohmann::json(value).dump();
}

// Takes one string argument. A missing key and a byte payload read as the
// shell's own commands read them; a wrong type is described as the JSON
// reader describes it.
shell::Result<std::string> take_string(const shell::ArgReader& args, const std::string& key) {
  auto value = args.value(key);
  if (!value) return value.error();
  if (!value->is_string()) {
    return shell::Error{"invalid_args", "invalid args `" + key + "` for command `" + ENCRYPT_API_KEY +
                                            "`: invalid type: " + describe_json_value(*value) + ", expected a string"};
  }
  return value->get<std::string>();
}

void encrypt(const shell::Invocation& call, const shell::Responder& responder) {
  const shell::ArgReader args(call.args, ENCRYPT_API_KEY);
  std::array<std::string, 3> values;
  // This order fixes both the meaning of values[0] to values[2] below and which argument is
  // reported when several are bad: the first one.
  const std::array<const char*, 3> keys = {"plain", "salt", "version"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto value = take_string(args, keys[i]);
    if (!value) {
      responder.reject(value.error());
      return;
    }
    values[i] = std::move(*value);
  }
  auto encrypted = crypto::encrypt_api_key(std::move(values[0]), values[1], std::move(values[2]));
  if (!encrypted) {
    responder.reject_message(encrypted.error().message());
    return;
  }
  responder.resolve(nlohmann::json::array({encrypted->ciphertext_base64, encrypted->version}));
}

}  // namespace

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + format_float(value.get<double>()) + "`";
    // dump adds the quotes and escapes, so the text abc is described as string "abc".
    case nlohmann::json::value_t::string: return "string " + value.dump();
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
  }
}

// True means the call was answered, even if the answer was a rejection; the caller must not answer
// it again.
bool dispatch_invoke(const shell::Invocation& call, const shell::Responder& responder) {
  if (call.command == IS_DESKTOP) {
    responder.resolve(true);
    return true;
  }
  if (call.command == ENCRYPT_API_KEY) {
    encrypt(call, responder);
    return true;
  }
  return false;
}

}  // namespace veltrano::host
