#include "db/transaction.h"

namespace standin::db {

const char* role_name(Role role) {
  switch (role) {
    case Role::Anon: return "anon";
    case Role::Authenticated: return "authenticated";
    case Role::Service: return "service_role";
    case Role::AuthAdmin: return "supabase_auth_admin";
  }
  return "anon";
}

Status in_transaction(Pool& pool, Role role, const std::string& claims,
                      const std::function<Status(Connection&)>& work) {
  auto lease = pool.acquire();
  if (!lease) return lease.error();
  Connection& conn = **lease;
  if (auto begun = conn.run_script("begin"); !begun) return begun;
  auto as_role = conn.query("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)",
                            {std::string(role_name(role)), claims});
  Status done = as_role ? work(conn) : Status(as_role.error());
  if (done) {
    if (auto committed = conn.run_script("commit"); !committed) return committed;
    return done;
  }
  (void)conn.run_script("rollback");
  return done;
}

}  // namespace standin::db
