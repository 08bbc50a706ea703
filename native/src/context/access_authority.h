#pragma once

#include <string>
#include <vector>

#include "context/access_tables.h"
#include "context/glob.h"
#include "context/url_pattern.h"
#include "shell/result.h"

namespace veltrano::context {

// Who calls a service command.
struct Caller {
  std::string window_label;
  std::string webview_label;
  std::string page_url;
  bool local_page = false;  // the page is one the application serves itself
};

// An admitted call: the command scopes its entries name (in entry order)
// and its service's global scope, if any.
struct AccessGrant {
  std::vector<const CommandScope*> scopes;
  const CommandScope* global_scope = nullptr;
};

// The capability tables with their label and URL patterns compiled; decides
// every service call. Immutable once built, so lookups need no lock.
class AccessAuthority {
 public:
  AccessAuthority() = default;
  // Throws std::runtime_error when a pattern cannot be compiled.
  explicit AccessAuthority(AccessTables tables);
  // The compiled entries point into the tables: a copy compiles its own.
  AccessAuthority(const AccessAuthority& other) : AccessAuthority(other.tables_) {}
  AccessAuthority& operator=(const AccessAuthority& other) {
    if (this != &other) *this = AccessAuthority(other.tables_);
    return *this;
  }
  AccessAuthority(AccessAuthority&&) = default;
  AccessAuthority& operator=(AccessAuthority&&) = default;

  // The grant, or the refusal whose message the page sees.
  shell::Result<AccessGrant> resolve(const std::string& command_key, const Caller& caller) const;

  const AccessTables& tables() const { return tables_; }

 private:
  struct CompiledEntry {
    const CommandEntry* entry;
    std::vector<Glob> windows;
    std::vector<Glob> webviews;
    std::optional<UrlPattern> remote;
  };
  using CompiledTable = std::map<std::string, std::vector<CompiledEntry>>;

  static CompiledTable compile(const std::map<std::string, std::vector<CommandEntry>>& table);
  static bool matches(const CompiledEntry& entry, const Caller& caller);

  AccessTables tables_;
  CompiledTable allowed_;
  CompiledTable denied_;
};

std::string acl_refusal(const std::string& command_key);

}  // namespace veltrano::context
