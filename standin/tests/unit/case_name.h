#pragma once
// Readable names for parameterised cases: every character that gtest refuses becomes '_'.
#include <cctype>
#include <string>

namespace standin {

inline std::string case_name(std::string text) {
  for (auto& c : text)
    if (!std::isalnum((unsigned char)c)) c = '_';
  return text;
}

}  // namespace standin
