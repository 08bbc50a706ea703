#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrano::context {

// A compiled label pattern: "*" any run of characters, "?" one character,
// "[abc]", "[a-z]" and "[!abc]" classes, "\" escapes the next character.
class Glob {
 public:
  // nullopt when the pattern is malformed (an unclosed class, a trailing "\").
  static std::optional<Glob> compile(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }

 private:
  explicit Glob(std::string pattern) : pattern_(std::move(pattern)) {}
  std::string pattern_;
};

}  // namespace veltrano::context
