/*
 * Holds the test switches and hands a request the first one that matches it. switch_from_json
 * checks and fills a Switch, take picks one and counts down its uses, and hang blocks the calling
 * thread until a release. One mutex guards the list, the generation count and the stop flag.
 */
#include "http/switches.h"

namespace standin {

Result<Switch> switch_from_json(const Json& j) {
  if (!j.is_object()) return make_error(400, "bad_switch", "a switch must be a JSON object");
  Switch s;
  s.listener = json_text(j, "listener");
  s.method = json_text(j, "method");
  s.path = json_text(j, "path");
  if (s.path.empty()) return make_error(400, "bad_switch", "a switch needs a path");
  // value() gives the default for a missing key but throws type_error on a wrong type, which
  // Listener::serve answers with 400 when a route lets it through.
  s.status = j.value("status", 0);
  if (j.contains("body")) s.body = j["body"];
  s.raw_body = json_text(j, "raw_body");
  s.delay_ms = j.value("delay_ms", 0);
  s.hang = j.value("hang", false);
  s.times = j.value("times", -1);
  if (s.status != 0 && (s.status < 100 || s.status > 599))
    return make_error(400, "bad_switch", "status must be an HTTP status");
  return s;
}

Json switch_to_json(const Switch& s) {
  Json j = {{"listener", s.listener}, {"method", s.method}, {"path", s.path},  {"status", s.status},
            {"delay_ms", s.delay_ms}, {"hang", s.hang},     {"times", s.times}};
  if (s.body) j["body"] = *s.body;
  if (!s.raw_body.empty()) j["raw_body"] = s.raw_body;
  return j;
}

void Switches::add(Switch s) {
  std::lock_guard lock(mu_);
  switches_.push_back(std::move(s));
}

void Switches::clear() {
  std::lock_guard lock(mu_);
  switches_.clear();
  ++generation_;
  released_.notify_all();
}

void Switches::shutdown() {
  std::lock_guard lock(mu_);
  stopping_ = true;
  released_.notify_all();
}

std::optional<Switch> Switches::take(const std::string& listener, const std::string& method, const std::string& path) {
  std::lock_guard lock(mu_);
  for (auto it = switches_.begin(); it != switches_.end(); ++it) {
    if (!it->listener.empty() && it->listener != listener) continue;
    if (!it->method.empty() && it->method != method) continue;
    bool prefix = !it->path.empty() && it->path.back() == '*';
    bool match = prefix ? path.rfind(it->path.substr(0, it->path.size() - 1), 0) == 0 : path == it->path;
    if (!match) continue;
    // Copied first, because erase invalidates the iterator. With times 2 the first use leaves 1
    // and the second removes the switch; -1 is never counted down.
    Switch found = *it;
    if (it->times > 0 && --it->times == 0) switches_.erase(it);
    return found;
  }
  return std::nullopt;
}

void Switches::hang(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu_);
  // clear changes this number, so a hang sees the release even if it wakes late, while a later
  // hang waits anew. The wait gives up the mutex, so clear and shutdown can run.
  unsigned long start = generation_;
  released_.wait_for(lock, limit, [&] { return stopping_ || generation_ != start; });
}

Json Switches::list() const {
  std::lock_guard lock(mu_);
  Json out = Json::array();
  for (const auto& s : switches_) out.push_back(switch_to_json(s));
  return out;
}

}  // namespace standin
