#pragma once
// Accounts of the sign-in service, kept in its schema "auth" of the account database: users,
// one-time codes, sessions and rotating refresh tokens. Codes and refresh tokens are stored
// only as hashes. Each function works on a connection inside a transaction of the sign-in
// service (in_auth_transaction).
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "db/connection.h"
#include "db/pool.h"

namespace standin {

struct User {
  std::string id;
  std::string email;  // stored lower-cased, as the auth service does
  std::string created_at, updated_at;
  std::optional<std::string> confirmed_at, last_sign_in_at;
};

Status in_auth_transaction(db::Pool& pool, const std::function<Status(db::Connection&)>& work);

Result<std::optional<User>> find_user_by_email(db::Connection& conn, const std::string& email);
Result<std::optional<User>> find_user_by_id(db::Connection& conn, const std::string& id);
// A new user (with a random id when `id` is empty); the database makes its member row.
Result<User> add_user(db::Connection& conn, const std::string& email, const std::string& id = {});

// A new code replaces any earlier one for the user.
Result<std::string> issue_code(db::Connection& conn, const std::string& user_id, int ttl_seconds);
// True once for a matching, unexpired code, which is then spent; the user counts as signed in.
Result<bool> redeem_code(db::Connection& conn, const std::string& user_id, const std::string& code);

Result<std::string> start_session(db::Connection& conn, const std::string& user_id);  // the session's id
Result<std::string> issue_refresh_token(db::Connection& conn, const std::string& session_id);
// The user of an active session.
Result<std::optional<std::string>> session_user(db::Connection& conn, const std::string& session_id);

struct Rotation {
  enum class Outcome { Rotated, NotFound, AlreadyUsed } outcome;
  std::string session_id;
  std::string token;
};
Result<Rotation> rotate_refresh_token(db::Connection& conn, const std::string& refresh_token);

Status end_session(db::Connection& conn, const std::string& session_id);
Status end_user_sessions(db::Connection& conn, const std::string& user_id, const std::string& except_session = {});
Status forget_all_users(db::Connection& conn);

Json user_json(const User& user);

}  // namespace standin
