#pragma once
// Every request any listener received, in arrival order, for tests to inspect.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"

namespace standin {

class RequestLog {
 public:
  // Records the arrival and returns its index, so the answer can be filled in later.
  size_t arrived(const std::string& listener, const std::string& method, const std::string& path,
                 const std::string& query, const Json& headers, const std::string& body);
  void answered(size_t index, int status);
  Json list(const std::string& listener, const std::string& path_prefix) const;
  void clear();

 private:
  mutable std::mutex mu_;
  std::vector<Json> entries_;
  size_t first_index_ = 0;  // index of entries_[0]; cleared entries keep their numbers
};

}  // namespace standin
