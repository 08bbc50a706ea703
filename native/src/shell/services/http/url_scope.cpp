#include "shell/services/http/url_scope.h"

#include <map>
#include <mutex>

namespace veltrano::shell {
namespace {

// Scope entries are fixed for the life of the process, so each pattern is
// compiled the first time a request meets it and kept; nullptr when it does
// not compile.
const context::UrlPattern* compiled_pattern(const std::string& text) {
  static std::mutex mutex;
  static std::map<std::string, std::optional<context::UrlPattern>, std::less<>> patterns;
  std::lock_guard lock(mutex);
  auto [entry, added] = patterns.try_emplace(text);
  if (added) entry->second = context::UrlPattern::compile(text);
  return entry->second ? &*entry->second : nullptr;
}

bool any_matches(const std::vector<nlohmann::json>& entries, const context::UrlParts& url) {
  for (const auto& entry : entries) {
    if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string()) continue;
    const context::UrlPattern* pattern = compiled_pattern(entry["url"].get_ref<const std::string&>());
    if (pattern && pattern->matches(url)) return true;
  }
  return false;
}

}  // namespace

std::string scope_refusal(const std::string& url) { return "url not allowed on the configured scope: " + url; }

Status check_url_scope(const CallScopes& scopes, const context::UrlParts& url, const std::string& shown) {
  std::vector<const context::CommandScope*> all = scopes.command;
  if (scopes.global) all.push_back(scopes.global);
  for (const auto* scope : all) {
    if (any_matches(scope->deny, url)) return Error{"scope", scope_refusal(shown)};
  }
  for (const auto* scope : all) {
    if (any_matches(scope->allow, url)) return ok_status();
  }
  return Error{"scope", scope_refusal(shown)};
}

}  // namespace veltrano::shell
