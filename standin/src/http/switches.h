#pragma once
// Test switches: make a named route answer a given status, wait first, or hang.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace standin {

struct Switch {
  std::string listener;  // empty: any listener
  std::string method;    // empty: any method
  std::string path;      // exact, or a prefix when it ends with '*'
  int status = 0;        // 0: answer normally (after any delay or hang)
  std::optional<Json> body;
  std::string raw_body;
  int delay_ms = 0;
  bool hang = false;
  int times = -1;  // remaining uses; -1 forever
};

Result<Switch> switch_from_json(const Json& j);
Json switch_to_json(const Switch& s);

class Switches {
 public:
  void add(Switch s);
  void clear();     // also releases every hanging request
  void shutdown();  // releases hangs for good
  std::optional<Switch> take(const std::string& listener, const std::string& method, const std::string& path);
  // Blocks until clear() or shutdown(), or the limit passes.
  void hang(std::chrono::milliseconds limit);
  Json list() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable released_;
  std::vector<Switch> switches_;
  unsigned long generation_ = 0;
  bool stopping_ = false;
};

}  // namespace standin
