#pragma once
// The public key every request must carry, and the caller its bearer token names.
#include <httplib.h>

#include "core/app.h"
#include "core/caller.h"
#include "core/result.h"

namespace standin {

// Answers 401 and returns false when the apikey header (or query parameter) is missing or
// is not one of the project's keys.
bool check_apikey(const App& app, const httplib::Request& req, httplib::Response& res);

std::string bearer_token(const httplib::Request& req);

// The caller of a token: anon for the public key, the user for a session token.
struct TokenCheck {
  bool ok = false;
  bool expired = false;
  std::string reason;
  Caller caller;
};
TokenCheck read_token(const App& app, const std::string& token);

}  // namespace standin
