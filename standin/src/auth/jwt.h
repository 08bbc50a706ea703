#pragma once
// HS256 JSON Web Tokens, as the account service signs its sessions and public key.
#include <cstdint>
#include <string>

#include "core/json.h"

namespace standin {

std::string hmac_sha256(const std::string& key, const std::string& data);
std::string sign_jwt(const Json& claims, const std::string& secret);

enum class JwtFault { None, Malformed, BadSignature, Expired };

struct JwtCheck {
  JwtFault fault = JwtFault::None;
  std::string reason;  // what went wrong, in the words PostgREST uses
  Json claims;         // set when fault == None
};

JwtCheck verify_jwt(const std::string& token, const std::string& secret, int64_t now_seconds);

// The public (anon) key derived from the secret alone, so the same secret always yields the
// same key: fixed issuer, project ref and issue/expiry times.
std::string derive_anon_key(const std::string& secret);

}  // namespace standin
