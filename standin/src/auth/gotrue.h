#pragma once
// The auth service under /auth/v1: e-mail one-time codes, sessions, refresh, user, sign-out.
#include <httplib.h>

#include "auth/users.h"
#include "core/app.h"

namespace standin {

// `path` is the part after /auth/v1.
void handle_auth(App& app, const std::string& path, const httplib::Request& req, httplib::Response& res);

// A new session for the user, as /verify answers it, within a transaction of the sign-in service.
Result<Json> issue_session(App& app, db::Connection& conn, const User& user, int ttl_seconds);

}  // namespace standin
