#pragma once
// Who a request acts for, as read from its bearer token.
#include <string>

namespace standin {

struct Caller {
  std::string role = "anon";  // anon | authenticated
  std::string user_id;
  std::string email;
  std::string session_id;
  std::string claims = R"({"role":"anon"})";  // the verified token's claims, as JSON text
  bool is_user() const { return role == "authenticated" && !user_id.empty(); }
};

}  // namespace standin
