#include "core/app.h"

#include "rest/mutations.h"
#include "util/time.h"

namespace standin {

void reset_account_state(App& app) {
  app.users.clear();
  app.db.clear();
  Caller service;
  WriteScope scope{app.db, service, now_us(), /*enforce_policies=*/false};
  for (const auto& salt : app.config.salts) {
    // Configured salts are trusted input; a malformed one is skipped rather than fatal.
    auto inserted = insert_rows(scope, *find_table("salt_table"), salt, {});
    (void)inserted;
  }
}

const User& create_account(App& app, const std::string& email, const std::string& id) {
  int64_t now = now_us();
  const User& user = app.users.add(email, now, id);
  Caller service;
  WriteScope scope{app.db, service, now, false};
  auto member = insert_rows(scope, *find_table("members"), Json{{"id", user.id}, {"email", email}}, {});
  (void)member;
  return user;
}

}  // namespace standin
