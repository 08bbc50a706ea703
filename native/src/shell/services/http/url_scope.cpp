#include "shell/services/http/url_scope.h"

namespace veltrano::shell {
namespace {

bool any_matches(const std::vector<nlohmann::json>& entries, const context::UrlParts& url) {
  for (const auto& entry : entries) {
    if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string()) continue;
    auto pattern = context::UrlPattern::compile(entry["url"].get<std::string>());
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
