#pragma once
// The stand-in's outbox: messages the real service would e-mail are printed and kept for tests.
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"

namespace standin {

class Mailbox {
 public:
  explicit Mailbox(bool quiet = false) : quiet_(quiet) {}
  void set_quiet(bool quiet) { quiet_ = quiet; }
  // kind: "otp" or "share"; fields are merged into the stored message.
  void send(const std::string& kind, const std::string& to, const std::string& subject, const std::string& text,
            const Json& fields);
  Json list(const std::string& to_filter) const;  // newest last
  void clear();

 private:
  mutable std::mutex mu_;
  std::vector<Json> messages_;
  bool quiet_;
};

}  // namespace standin
