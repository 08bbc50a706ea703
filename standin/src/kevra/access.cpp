/*
 * Turns the database's verdict on a read into success or an HTTP error; callers who are not users
 * get 401 before the database is asked.
 */
#include "kevra/access.h"

#include "rest/caller_transaction.h"

namespace standin {

Status check_kevra_access(App& app, const Caller& caller, const std::string& owner_id, const std::string& app_id,
                          const std::string& resource) {
  if (!caller.is_user()) return make_error(401, "unauthorized", "Unauthorized");
  auto asked =
      run_as_caller(app, caller, {"select private.agency_read_access($1, $2, $3)", {owner_id, app_id, resource}});
  if (!asked) return make_error(500, "access", "Internal Server Error");
  std::string verdict = asked->text(0, 0);
  if (verdict == "allowed") return ok_status();
  if (verdict == "no_integration") return make_error(404, "no_integration", "No active KEVRA integration");
  // Anything but the two verdicts above is refused, so an unknown one does not grant access.
  return make_error(403, "forbidden", "Forbidden");
}

}  // namespace standin
