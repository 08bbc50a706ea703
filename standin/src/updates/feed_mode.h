#pragma once
// How the update feed misbehaves on purpose, set through the control endpoint.
#include <mutex>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace standin {

struct FeedSettings {
  // normal | malformed | missing-version | bad-signature | drip | truncated
  std::string mode = "normal";
  int drip_bytes = 1024;        // bytes per step of a drip-fed download
  int drip_interval_ms = 50;    // pause between steps
  double truncate_ratio = 0.5;  // share of the archive sent before the connection drops
};

class FeedMode {
 public:
  FeedSettings get() const {
    std::lock_guard lock(mu_);
    return settings_;
  }
  Status set(const Json& j);
  void reset() {
    std::lock_guard lock(mu_);
    settings_ = FeedSettings{};
  }

 private:
  mutable std::mutex mu_;
  FeedSettings settings_;
};

}  // namespace standin
