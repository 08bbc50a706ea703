/*
 * Keeps requests as JSON entries under numbers that are not reused when old entries are dropped.
 * arrived stores an entry with a null status and returns its number, and answered later fills the
 * status in. One mutex guards the entries and first_index_, which must change together.
 */
#include "http/request_log.h"

#include "util/time.h"

namespace standin {

namespace {
constexpr size_t kMaxLoggedBody = 16 * 1024;
constexpr size_t kMaxEntries = 20000;
}  // namespace

size_t RequestLog::arrived(const std::string& listener, const std::string& method, const std::string& path,
                           const std::string& query, const Json& headers, const std::string& body) {
  std::lock_guard lock(mu_);
  if (entries_.size() >= kMaxEntries) {
    // At 20000 entries the oldest 10000 go and first_index_ rises from, say, 0 to 10000, so the
    // new entry at position 10000 gets number 20000.
    entries_.erase(entries_.begin(), entries_.begin() + kMaxEntries / 2);
    first_index_ += kMaxEntries / 2;
  }
  Json body_json = parse_json(body).value_or(Json(body.substr(0, kMaxLoggedBody)));
  entries_.push_back(Json{{"listener", listener},
                          {"method", method},
                          {"path", path},
                          {"query", query},
                          {"headers", headers},
                          {"body", body.empty() ? Json(nullptr) : body_json},
                          {"status", nullptr},
                          {"at", format_timestamptz(now_us())}});
  return first_index_ + entries_.size() - 1;
}

void RequestLog::answered(size_t index, int status) {
  std::lock_guard lock(mu_);
  // The entry may be gone by now; the first test also keeps the unsigned subtraction from
  // wrapping.
  if (index < first_index_ || index - first_index_ >= entries_.size()) return;
  entries_[index - first_index_]["status"] = status;
}

Json RequestLog::list(const std::string& listener, const std::string& path_prefix) const {
  std::lock_guard lock(mu_);
  Json out = Json::array();
  for (const auto& e : entries_) {
    if (!listener.empty() && e["listener"] != listener) continue;
    if (!path_prefix.empty() && e["path"].get<std::string>().rfind(path_prefix, 0) != 0) continue;
    out.push_back(e);
  }
  return out;
}

void RequestLog::clear() {
  std::lock_guard lock(mu_);
  // Numbers move on instead of restarting, so a late answer to a cleared request cannot mark a
  // newer entry.
  first_index_ += entries_.size();
  entries_.clear();
}

}  // namespace standin
