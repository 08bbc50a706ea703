/*
 * Turns one command's JSON arguments into typed values or an invalid_args error. The typed readers
 * fetch through value, which rejects a bytes payload or a missing key, and check the JSON type
 * before converting. The arguments are only referenced, so they must outlive the reader.
 */
#include "shell/service_args.h"

namespace veltrano::shell {

Error ArgReader::invalid(const std::string& key, const std::string& reason) const {
  return Error{"invalid_args", "invalid args `" + key + "` for command `" + command_ + "`: " + reason};
}

namespace {

std::string type_mismatch(const nlohmann::json& value, const char* expected) {
  // The replace handler substitutes invalid UTF-8, where the default one would throw while the
  // error is being built.
  std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Keeps the shown value within 64 bytes: a dump of 70 is cut to 61 plus three dots, one of 64
  // stays whole.
  if (shown.size() > 64) shown = shown.substr(0, 61) + "...";
  return "invalid type: " + std::string(value.type_name()) + " " + shown + ", expected " + expected;
}

}  // namespace

Error ArgReader::wrong_type(const std::string& key, const nlohmann::json& value, const char* expected) const {
  return invalid(key, type_mismatch(value, expected));
}

Error ArgReader::wrong_field_type(const std::string& key, const std::string& field, const nlohmann::json& value,
                                  const char* expected) const {
  return invalid(key, "field `" + field + "`: " + type_mismatch(value, expected));
}

bool ArgReader::has(const std::string& key) const {
  // A null counts as absent here, while value hands it on and leaves the type check to refuse it.
  return !args_.is_bytes && args_.json.is_object() && args_.json.contains(key) && !args_.json.at(key).is_null();
}

Result<nlohmann::json> ArgReader::value(const std::string& key) const {
  if (args_.is_bytes) {
    return invalid(
        key, "command " + command_ + " expected a value for key " + key + " but the IPC call used a bytes payload");
  }
  if (!args_.json.is_object() || !args_.json.contains(key)) {
    return invalid(key, "command " + command_ + " missing required key " + key);
  }
  return args_.json.at(key);
}

Result<std::string> ArgReader::string(const std::string& key) const {
  auto found = value(key);
  if (!found) return found.error();
  if (!found->is_string()) return wrong_type(key, *found, "a string");
  return found->get<std::string>();
}

Result<std::uint64_t> ArgReader::u64(const std::string& key) const {
  auto found = value(key);
  if (!found) return found.error();
  // JSON built from signed C++ integers is not marked unsigned, so a signed 5 passes too; -1 and
  // 5.0 are refused.
  if (!found->is_number_unsigned() && !(found->is_number_integer() && found->get<std::int64_t>() >= 0)) {
    return wrong_type(key, *found, "an unsigned integer");
  }
  return found->get<std::uint64_t>();
}

Result<bool> ArgReader::boolean(const std::string& key) const {
  auto found = value(key);
  if (!found) return found.error();
  if (!found->is_boolean()) return wrong_type(key, *found, "a boolean");
  return found->get<bool>();
}

Result<double> ArgReader::number(const std::string& key) const {
  auto found = value(key);
  if (!found) return found.error();
  // Integers pass as well: 3 is read as 3.0.
  if (!found->is_number()) return wrong_type(key, *found, "a number");
  return found->get<double>();
}

Result<nlohmann::json> ArgReader::object(const std::string& key) const {
  auto found = value(key);
  if (!found) return found.error();
  if (!found->is_object()) return wrong_type(key, *found, "an object");
  return found;
}

Result<std::optional<std::string>> ArgReader::optional_string(const std::string& key) const {
  // Asked first, since string would turn an absent key into an error; a bytes payload also gives
  // nullopt.
  if (!has(key)) return std::optional<std::string>();
  auto text = string(key);
  if (!text) return text.error();
  return std::optional<std::string>(*text);
}

}  // namespace veltrano::shell
