/*
 * Decides whether a page may call a service command. Building the authority compiles the label and
 * URL patterns of the allow and deny tables into two maps by command key. A call is then resolved
 * against the deny entries first and the allow entries second, and the allow entries that match
 * supply the scopes of the grant. Compiled entries and grants point into the tables held here, so
 * a grant must not outlive its authority.
 */
#include "context/access_authority.h"

#include <stdexcept>

namespace veltrano::context {

std::string acl_refusal(const std::string& command_key) { return "Command " + command_key + " not allowed by ACL"; }

AccessAuthority::AccessAuthority(AccessTables tables) : tables_(std::move(tables)) {
  // Compiles from the member, not the parameter: the entries keep addresses inside tables_, and
  // the parameter is already moved from.
  allowed_ = compile(tables_.allowed);
  denied_ = compile(tables_.denied);
}

AccessAuthority::CompiledTable AccessAuthority::compile(const std::map<std::string, std::vector<CommandEntry>>& table) {
  CompiledTable compiled;
  for (const auto& [key, entries] : table) {
    for (const CommandEntry& entry : entries) {
      CompiledEntry out{&entry, {}, {}, std::nullopt};
      for (const auto& [patterns, target] :
           {std::pair{&entry.window_patterns, &out.windows}, std::pair{&entry.webview_patterns, &out.webviews}}) {
        for (const std::string& pattern : *patterns) {
          auto glob = Glob::compile(pattern);
          if (!glob) throw std::runtime_error("invalid label pattern \"" + pattern + "\" for " + key);
          target->push_back(std::move(*glob));
        }
      }
      if (!entry.context.local) {
        out.remote = UrlPattern::compile(entry.context.remote_url_pattern);
        if (!out.remote) throw std::runtime_error("invalid remote URL pattern for " + key);
      }
      compiled[key].push_back(std::move(out));
    }
  }
  return compiled;
}

// The page's origin must fit first: a remote entry never matches a local page, nor a local entry a
// remote one. After that one matching window or webview label is enough, and an entry with no
// label patterns matches nothing.
bool AccessAuthority::matches(const CompiledEntry& entry, const Caller& caller) {
  if (entry.remote) {
    auto page = split_url(caller.page_url);
    if (caller.local_page || !page || !entry.remote->matches(*page)) return false;
  } else if (!caller.local_page) {
    return false;
  }
  for (const Glob& window : entry.windows) {
    if (window.matches(caller.window_label)) return true;
  }
  for (const Glob& webview : entry.webviews) {
    if (webview.matches(caller.webview_label)) return true;
  }
  return false;
}

shell::Result<AccessGrant> AccessAuthority::resolve(const std::string& command_key, const Caller& caller) const {
  auto refused = [&] { return shell::Error{"not_allowed", acl_refusal(command_key)}; };
  if (auto denied = denied_.find(command_key); denied != denied_.end()) {
    for (const CompiledEntry& entry : denied->second) {
      if (matches(entry, caller)) return refused();
    }
  }
  auto allowed = allowed_.find(command_key);
  if (allowed == allowed_.end()) return refused();
  AccessGrant grant;
  bool admitted = false;
  for (const CompiledEntry& entry : allowed->second) {
    // The loop goes on after the first match, because a later entry may add another scope. An
    // entry without a scope id still admits the call.
    if (!matches(entry, caller)) continue;
    admitted = true;
    if (entry.entry->scope_id) {
      if (auto scope = tables_.command_scopes.find(*entry.entry->scope_id); scope != tables_.command_scopes.end()) {
        grant.scopes.push_back(&scope->second);
      }
    }
  }
  if (!admitted) return refused();
  // For "plugin:store|get" the service is "store", looked up as "store" and then "core:store"; if
  // both have a global scope, the second one stays.
  std::string_view rest = std::string_view(command_key).substr(std::string_view("plugin:").size());
  std::string service(rest.substr(0, rest.find('|')));
  for (const std::string& key : {service, "core:" + service}) {
    if (auto global = tables_.global_scopes.find(key); global != tables_.global_scopes.end()) {
      grant.global_scope = &global->second;
    }
  }
  return grant;
}

}  // namespace veltrano::context
