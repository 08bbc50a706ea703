/*
 * Keeps each message as a JSON object in order of arrival; adding, listing and clearing all take
 * mu_.
 */
#include "control/mailbox.h"

#include <cstdio>

#include "util/encoding.h"
#include "util/time.h"

namespace standin {

void Mailbox::send(const std::string& kind, const std::string& to, const std::string& subject, const std::string& text,
                   const Json& fields) {
  Json message = {
      {"kind", kind}, {"to", to}, {"subject", subject}, {"text", text}, {"sent_at", format_timestamptz(now_us())}};
  // A field named like a standard key, such as "subject", replaces it.
  for (const auto& [k, v] : fields.items()) message[k] = v;
  if (!quiet_) {
    std::printf("mail %s to=%s subject=\"%s\"\n  %s\n", kind.c_str(), to.c_str(), subject.c_str(), text.c_str());
    std::fflush(stdout);
  }
  // Locked only after printing, so slow output does not hold up list or clear.
  std::lock_guard lock(mu_);
  messages_.push_back(std::move(message));
}

Json Mailbox::list(const std::string& to_filter) const {
  std::lock_guard lock(mu_);
  Json out = Json::array();
  // Both sides are lower-cased, so the filter ignores case; an empty filter matches every message.
  std::string wanted = to_lower(to_filter);
  for (const auto& m : messages_)
    if (wanted.empty() || to_lower(m["to"].get<std::string>()) == wanted) out.push_back(m);
  return out;
}

void Mailbox::clear() {
  std::lock_guard lock(mu_);
  messages_.clear();
}

}  // namespace standin
