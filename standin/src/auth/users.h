#pragma once
// Accounts of the auth service: users, one-time codes, sessions and rotating refresh tokens.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/json.h"

namespace standin {

struct User {
  std::string id;
  std::string email;  // stored lower-cased, as the auth service does
  int64_t created_us = 0;
  int64_t updated_us = 0;
  std::optional<int64_t> confirmed_us;
  std::optional<int64_t> last_sign_in_us;
};

struct OneTimeCode {
  std::string code;
  int64_t expires_us = 0;
};

struct RefreshToken {
  std::string session_id;
  bool revoked = false;
};

class Users {
 public:
  const User* by_email(const std::string& email) const;
  const User* by_id(const std::string& id) const;
  User& add(const std::string& email, int64_t now_us, const std::string& id = {});

  // A new code replaces any earlier one for the user.
  std::string issue_code(const std::string& user_id, int64_t now_us, int ttl_seconds);
  // True once for a matching, unexpired code; the code is spent either way on success.
  bool redeem_code(const std::string& user_id, const std::string& code, int64_t now_us);

  std::string start_session(const std::string& user_id, int64_t now_us);  // returns session id
  std::string issue_refresh_token(const std::string& session_id);
  bool session_active(const std::string& session_id) const;
  std::optional<std::string> session_user(const std::string& session_id) const;

  struct Rotation {
    enum class Outcome { Rotated, NotFound, AlreadyUsed } outcome;
    std::string session_id;
    std::string token;
  };
  Rotation rotate(const std::string& refresh_token);

  void end_session(const std::string& session_id);
  void end_user_sessions(const std::string& user_id, const std::string& except_session = {});

  Json user_json(const User& user) const;
  void clear();

 private:
  std::map<std::string, User> users_;               // by id
  std::map<std::string, std::string> email_index_;  // email -> id
  std::map<std::string, OneTimeCode> codes_;        // user id -> code
  std::map<std::string, std::string> sessions_;     // session id -> user id (active only)
  std::map<std::string, RefreshToken> refresh_tokens_;
};

}  // namespace standin
