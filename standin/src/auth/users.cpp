/*
 * Keeps users, one-time codes, sessions and refresh tokens in the auth schema. Callers open a
 * transaction with in_auth_transaction and pass its connection to the other functions, so several
 * steps can succeed or fail together. Codes and refresh tokens are stored only as hashes, and
 * their plain text is returned just once, when issued. Results separate a database error from an
 * ordinary miss, which comes back as an empty optional, false or a Rotation outcome.
 */
#include "auth/users.h"

#include <openssl/sha.h>

#include "db/transaction.h"
#include "util/encoding.h"
#include "util/random.h"

namespace standin {
namespace {

// first_user reads these columns by position, so their order must match its indices 0 to 5. Going
// through to_json yields timestamps in ISO 8601 form, and a null stays null.
constexpr const char* USER_COLUMNS =
    "id::text, email, to_json(created_at) #>> '{}', to_json(updated_at) #>> '{}', "
    "to_json(email_confirmed_at) #>> '{}', to_json(last_sign_in_at) #>> '{}'";

// The same secret gives the same text each time, which lets a row be found by comparing hashes in
// SQL.
std::string hash_of(const std::string& secret) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest);
  return base64url_encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::optional<User> first_user(const db::Rows& rows) {
  if (rows.empty()) return std::nullopt;
  // The last two columns, confirmation and last sign-in, can be null and are therefore read with
  // at instead of text.
  return User{rows.text(0, 0), rows.text(0, 1), rows.text(0, 2), rows.text(0, 3), rows.at(0, 4), rows.at(0, 5)};
}

// The where text becomes part of the statement and must be fixed SQL that refers to $1; the value
// itself is passed as a bound parameter.
Result<std::optional<User>> find_user(db::Connection& conn, const std::string& where, const std::string& value) {
  auto rows = conn.query(std::string("select ") + USER_COLUMNS + " from auth.users where " + where, {value});
  if (!rows) return rows.error();
  return first_user(*rows);
}

}  // namespace

Status in_auth_transaction(db::Pool& pool, const std::function<Status(db::Connection&)>& work) {
  return db::in_transaction(pool, db::Role::AuthAdmin, "{}", work);
}

Result<std::optional<User>> find_user_by_email(db::Connection& conn, const std::string& email) {
  return find_user(conn, "email = $1", email);
}

Result<std::optional<User>> find_user_by_id(db::Connection& conn, const std::string& id) {
  // Text that is no uuid cannot name a user, so it counts as not found. Sent to the server, the
  // cast would raise an error, and PostgreSQL would then reject the rest of the transaction.
  if (!is_uuid(id)) return std::optional<User>();
  return find_user(conn, "id = $1::uuid", id);
}

// An empty id is sent as null, so coalesce falls through to a generated uuid; a given id is kept.
Result<User> add_user(db::Connection& conn, const std::string& email, const std::string& id) {
  auto rows =
      conn.query(std::string("insert into auth.users (id, email) values (coalesce($1::uuid, gen_random_uuid()), $2) "
                             "returning ") +
                     USER_COLUMNS,
                 {id.empty() ? db::Param() : db::Param(id), email});
  if (!rows) return rows.error();
  // An insert that succeeded returns its one row, so there is a user to dereference.
  return *first_user(*rows);
}

// A user has at most one code: the conflict on user_id overwrites the hash and expiry, so a newly
// issued code makes the previous one useless. Expiry counts from clock_timestamp(), the actual
// time, whereas now() stays at the start of the transaction.
Result<std::string> issue_code(db::Connection& conn, const std::string& user_id, int ttl_seconds) {
  std::string code = random_digits(6);
  auto stored = conn.query(
      "insert into auth.one_time_codes (user_id, code_hash, expires_at) "
      "values ($1::uuid, $2, clock_timestamp() + make_interval(secs => $3::int)) "
      "on conflict (user_id) do update set code_hash = excluded.code_hash, expires_at = excluded.expires_at",
      {user_id, hash_of(code), std::to_string(ttl_seconds)});
  if (!stored) return stored.error();
  return code;
}

// One statement deletes the matching unexpired code and marks the user signed in. The update
// touches only a user whose code was deleted, so a returned row means success, and the same code
// finds nothing the second time. The coalesce keeps the first confirmation time on later sign-ins.
Result<bool> redeem_code(db::Connection& conn, const std::string& user_id, const std::string& code) {
  auto rows = conn.query(
      "with spent as (delete from auth.one_time_codes "
      "  where user_id = $1::uuid and code_hash = $2 and expires_at >= clock_timestamp() returning user_id) "
      "update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), last_sign_in_at = now(), "
      "  updated_at = now() where id in (select user_id from spent) returning 1",
      {user_id, hash_of(code)});
  if (!rows) return rows.error();
  return !rows->empty();
}

Result<std::string> start_session(db::Connection& conn, const std::string& user_id) {
  auto rows = conn.query("insert into auth.sessions (user_id) values ($1::uuid) returning id::text", {user_id});
  if (!rows) return rows.error();
  return rows->text(0, 0);
}

// The plain token exists only in the return value, so a caller that drops it cannot get it back
// from the table.
Result<std::string> issue_refresh_token(db::Connection& conn, const std::string& session_id) {
  std::string token = random_token(22);
  auto stored = conn.query("insert into auth.refresh_tokens (token_hash, session_id) values ($1, $2::uuid)",
                           {hash_of(token), session_id});
  if (!stored) return stored.error();
  return token;
}

// Empty both for text that is no uuid and for a session that has no row.
Result<std::optional<std::string>> session_user(db::Connection& conn, const std::string& session_id) {
  if (!is_uuid(session_id)) return std::optional<std::string>();
  auto rows = conn.query("select user_id::text from auth.sessions where id = $1::uuid", {session_id});
  if (!rows) return rows.error();
  if (rows->empty()) return std::optional<std::string>();
  return std::optional<std::string>(rows->text(0, 0));
}

// Spends a refresh token and issues its successor in the same session. Spent rows stay, marked
// revoked, which is how a reused token is told from one that never existed.
Result<Rotation> rotate_refresh_token(db::Connection& conn, const std::string& refresh_token) {
  std::string hash = hash_of(refresh_token);
  // Tokens go with their session: one found belongs to a session still active.
  auto taken = conn.query(
      "update auth.refresh_tokens set revoked = true where token_hash = $1 and not revoked returning session_id::text",
      {hash});
  if (!taken) return taken.error();
  // Nothing was taken, so the token is either revoked or unknown, and a lookup without the revoked
  // condition decides which.
  if (taken->empty()) {
    auto known = conn.query("select session_id::text from auth.refresh_tokens where token_hash = $1", {hash});
    if (!known) return known.error();
    if (known->empty()) return Rotation{Rotation::Outcome::NotFound, {}, {}};
    return Rotation{Rotation::Outcome::AlreadyUsed, known->text(0, 0), {}};
  }
  std::string session = taken->text(0, 0);
  auto token = issue_refresh_token(conn, session);
  if (!token) return token.error();
  return Rotation{Rotation::Outcome::Rotated, session, *token};
}

Status end_session(db::Connection& conn, const std::string& session_id) {
  // An id that is no uuid matches no session, so there is nothing to end and this counts as
  // success.
  if (!is_uuid(session_id)) return ok_status();
  auto done = conn.query("delete from auth.sessions where id = $1::uuid", {session_id});
  if (!done) return done.error();
  return ok_status();
}

// Without a valid except_session the parameter is null, and "is distinct from" null holds for
// every id, so all the user's sessions go. A plain <> would yield null there and delete none.
Status end_user_sessions(db::Connection& conn, const std::string& user_id, const std::string& except_session) {
  auto done = conn.query("delete from auth.sessions where user_id = $1::uuid and id is distinct from $2::uuid",
                         {user_id, is_uuid(except_session) ? db::Param(except_session) : db::Param()});
  if (!done) return done.error();
  return ok_status();
}

Status forget_all_users(db::Connection& conn) {
  auto done = conn.query("delete from auth.users");
  if (!done) return done.error();
  return ok_status();
}

Json user_json(const User& u) {
  // A time that is not set appears as JSON null, so the key is present either way.
  auto ts = [](const std::optional<std::string>& at) -> Json { return at ? Json(*at) : Json(nullptr); };
  // Used twice below, as user_metadata and inside the single e-mail identity, so both show the
  // same values. email_verified follows from whether confirmed_at is set.
  Json identity_data = {
      {"email", u.email}, {"email_verified", u.confirmed_at.has_value()}, {"phone_verified", false}, {"sub", u.id}};
  return Json{{"id", u.id},
              {"aud", "authenticated"},
              {"role", "authenticated"},
              {"email", u.email},
              {"email_confirmed_at", ts(u.confirmed_at)},
              {"phone", ""},
              {"confirmation_sent_at", u.created_at},
              {"confirmed_at", ts(u.confirmed_at)},
              {"last_sign_in_at", ts(u.last_sign_in_at)},
              {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
              {"user_metadata", identity_data},
              {"identities", Json::array({Json{{"identity_id", u.id},
                                               {"id", u.id},
                                               {"user_id", u.id},
                                               {"identity_data", identity_data},
                                               {"provider", "email"},
                                               {"email", u.email}}})},
              {"created_at", u.created_at},
              {"updated_at", u.updated_at},
              {"is_anonymous", false}};
}

}  // namespace standin
