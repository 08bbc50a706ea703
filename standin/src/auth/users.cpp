#include "auth/users.h"

#include <openssl/crypto.h>

#include "util/random.h"
#include "util/time.h"

namespace standin {

const User* Users::by_email(const std::string& email) const {
  auto it = email_index_.find(email);
  return it == email_index_.end() ? nullptr : by_id(it->second);
}

const User* Users::by_id(const std::string& id) const {
  auto it = users_.find(id);
  return it == users_.end() ? nullptr : &it->second;
}

User& Users::add(const std::string& email, int64_t now_us, const std::string& id) {
  User u;
  u.id = id.empty() ? uuid_v4() : id;
  u.email = email;
  u.created_us = u.updated_us = now_us;
  email_index_[email] = u.id;
  return users_[u.id] = u;
}

std::string Users::issue_code(const std::string& user_id, int64_t now_us, int ttl_seconds) {
  std::string code = random_digits(6);
  codes_[user_id] = OneTimeCode{code, now_us + int64_t(ttl_seconds) * 1000000};
  return code;
}

bool Users::redeem_code(const std::string& user_id, const std::string& code, int64_t now_us) {
  auto it = codes_.find(user_id);
  if (it == codes_.end() || it->second.expires_us < now_us) return false;
  const std::string& expected = it->second.code;
  if (code.size() != expected.size() || CRYPTO_memcmp(code.data(), expected.data(), code.size()) != 0) return false;
  codes_.erase(it);
  auto user = users_.find(user_id);
  if (user != users_.end()) {
    if (!user->second.confirmed_us) user->second.confirmed_us = now_us;
    user->second.last_sign_in_us = now_us;
    user->second.updated_us = now_us;
  }
  return true;
}

std::string Users::start_session(const std::string& user_id, int64_t) {
  std::string id = uuid_v4();
  sessions_[id] = user_id;
  return id;
}

std::string Users::issue_refresh_token(const std::string& session_id) {
  std::string token = random_token(22);
  refresh_tokens_[token] = RefreshToken{session_id, false};
  return token;
}

bool Users::session_active(const std::string& session_id) const { return sessions_.count(session_id) > 0; }

std::optional<std::string> Users::session_user(const std::string& session_id) const {
  auto it = sessions_.find(session_id);
  if (it == sessions_.end()) return std::nullopt;
  return it->second;
}

Users::Rotation Users::rotate(const std::string& refresh_token) {
  auto it = refresh_tokens_.find(refresh_token);
  if (it == refresh_tokens_.end() || !session_active(it->second.session_id))
    return {Rotation::Outcome::NotFound, {}, {}};
  if (it->second.revoked) return {Rotation::Outcome::AlreadyUsed, it->second.session_id, {}};
  it->second.revoked = true;
  std::string session = it->second.session_id;
  return {Rotation::Outcome::Rotated, session, issue_refresh_token(session)};
}

void Users::end_session(const std::string& session_id) { sessions_.erase(session_id); }

void Users::end_user_sessions(const std::string& user_id, const std::string& except_session) {
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (it->second == user_id && it->first != except_session)
      it = sessions_.erase(it);
    else
      ++it;
  }
}

Json Users::user_json(const User& u) const {
  auto ts = [](std::optional<int64_t> us) -> Json { return us ? Json(format_timestamptz(*us)) : Json(nullptr); };
  Json identity_data = {
      {"email", u.email}, {"email_verified", u.confirmed_us.has_value()}, {"phone_verified", false}, {"sub", u.id}};
  return Json{{"id", u.id},
              {"aud", "authenticated"},
              {"role", "authenticated"},
              {"email", u.email},
              {"email_confirmed_at", ts(u.confirmed_us)},
              {"phone", ""},
              {"confirmation_sent_at", ts(u.created_us)},
              {"confirmed_at", ts(u.confirmed_us)},
              {"last_sign_in_at", ts(u.last_sign_in_us)},
              {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
              {"user_metadata", identity_data},
              {"identities", Json::array({Json{{"identity_id", u.id},
                                               {"id", u.id},
                                               {"user_id", u.id},
                                               {"identity_data", identity_data},
                                               {"provider", "email"},
                                               {"email", u.email}}})},
              {"created_at", ts(u.created_us)},
              {"updated_at", ts(u.updated_us)},
              {"is_anonymous", false}};
}

void Users::clear() {
  users_.clear();
  email_index_.clear();
  codes_.clear();
  sessions_.clear();
  refresh_tokens_.clear();
}

}  // namespace standin
