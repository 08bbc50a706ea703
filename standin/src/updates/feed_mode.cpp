/*
 * Applies a partial change to the feed settings: numeric fields absent from the JSON keep their
 * current values, and an unknown mode changes nothing.
 */
#include "updates/feed_mode.h"

#include <algorithm>

namespace standin {

Status FeedMode::set(const Json& j) {
  if (!j.is_object()) return make_error(400, "bad_feed_mode", "update_feed must be an object");
  FeedSettings next = get();
  std::string mode = json_text(j, "mode", next.mode);
  static const char* modes[] = {"normal", "malformed", "missing-version", "bad-signature", "drip", "truncated"};
  bool known = false;
  for (const char* m : modes) known = known || mode == m;
  if (!known) return make_error(400, "bad_feed_mode", "unknown update feed mode " + mode);
  next.mode = mode;
  next.drip_bytes = std::max(1, j.value("drip_bytes", next.drip_bytes));
  next.drip_interval_ms = std::max(0, j.value("drip_interval_ms", next.drip_interval_ms));
  // Stays below 1, so 1.5 is stored as 0.99.
  next.truncate_ratio = std::clamp(j.value("truncate_ratio", next.truncate_ratio), 0.0, 0.99);
  // Locked only here, because get() takes the same non-recursive mutex.
  std::lock_guard lock(mu_);
  settings_ = next;
  return ok_status();
}

}  // namespace standin
