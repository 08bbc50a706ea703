#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "shell/invocation.h"
#include "shell/result.h"

namespace veltrano::shell {

// Reads one command's arguments; failures carry the shell's argument error
// text: "invalid args `<key>` for command `<command>`: …".
class ArgReader {
 public:
  ArgReader(const InvokeArgs& args, std::string command) : args_(args), command_(std::move(command)) {}

  Result<nlohmann::json> value(const std::string& key) const;
  Result<std::string> string(const std::string& key) const;
  Result<std::uint64_t> u64(const std::string& key) const;
  Result<bool> boolean(const std::string& key) const;
  Result<double> number(const std::string& key) const;
  Result<nlohmann::json> object(const std::string& key) const;

  // Absent or null gives nullopt; a present value of the wrong type fails.
  Result<std::optional<std::string>> optional_string(const std::string& key) const;

  bool has(const std::string& key) const;

  // A field inside the object argument `key`: "…: field `<field>`: invalid type: …".
  Error wrong_field_type(const std::string& key, const std::string& field, const nlohmann::json& value,
                         const char* expected) const;

 private:
  Error invalid(const std::string& key, const std::string& reason) const;
  Error wrong_type(const std::string& key, const nlohmann::json& value, const char* expected) const;

  const InvokeArgs& args_;
  std::string command_;
};

}  // namespace veltrano::shell
