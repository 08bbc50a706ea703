/*
 * Signs tokens with a fixed secret and checks the verdict on good, expired, altered and malformed
 * ones, then the shape of the derived anon key. The current time is passed in as a number, so
 * results don't depend on when the tests run.
 */
#include <gtest/gtest.h>

#include "auth/jwt.h"
#include "util/encoding.h"

namespace standin {
namespace {

const std::string kSecret = "a-test-secret-that-is-long-enough-for-hs256";

TEST(Jwt, RoundTripsClaims) {
  std::string token = sign_jwt(Json{{"sub", "u1"}, {"role", "authenticated"}, {"exp", 2000}}, kSecret);
  // One second before exp is still valid; the refusal cases below show that 2000 itself is
  // expired.
  auto check = verify_jwt(token, kSecret, 1999);
  ASSERT_EQ(check.fault, JwtFault::None);
  EXPECT_EQ(check.claims["sub"], "u1");
}

TEST(Jwt, RefusesWhatItShould) {
  std::string good = sign_jwt(Json{{"role", "anon"}, {"exp", 2000}}, kSecret);
  // The genuine header and signature are kept so they can be joined to a payload they were not
  // signed with.
  std::string header = good.substr(0, good.find('.'));
  std::string forged_payload = base64url_encode(R"({"role":"service_role","exp":2000})");
  std::string signature = good.substr(good.rfind('.') + 1);
  std::string none_header = base64url_encode(R"({"alg":"none","typ":"JWT"})");

  struct Case {
    std::string name, token, secret;
    int64_t now;
    JwtFault fault;
  };
  // Apart from the expiry case, now is 0, so expiry can't be what causes the refusal.
  for (const Case& c : {
           Case{"expired at exp", good, kSecret, 2000, JwtFault::Expired},
           Case{"other secret", good, "another-secret-another-secret-another", 0, JwtFault::BadSignature},
           Case{"payload swapped", header + "." + forged_payload + "." + signature, kSecret, 0, JwtFault::BadSignature},
           Case{"alg none", none_header + "." + forged_payload + ".", kSecret, 0, JwtFault::BadSignature},
           Case{"two parts", header + "." + forged_payload, kSecret, 0, JwtFault::Malformed},
           Case{"not base64", "a.b!.c", kSecret, 0, JwtFault::Malformed},
           Case{"empty", "", kSecret, 0, JwtFault::Malformed},
       }) {
    auto check = verify_jwt(c.token, c.secret, c.now);
    EXPECT_EQ(check.fault, c.fault) << c.name;
    // The reason must mention JWT for an expired token and JWS for other faults.
    EXPECT_NE(check.reason.find(c.fault == JwtFault::Expired ? "JWT" : "JWS"), std::string::npos) << c.name;
  }
}

TEST(AnonKey, IsDeterministicAndShapedLikeAHostedProjectKey) {
  std::string key = derive_anon_key(kSecret);
  EXPECT_EQ(key, derive_anon_key(kSecret));
  EXPECT_NE(key, derive_anon_key(kSecret + "x"));
  size_t a = key.find('.'), b = key.rfind('.');
  // Unpadded Base64url lengths: 27 header bytes make 36 characters, 95 payload bytes make 127, and
  // a 32-byte HMAC-SHA256 signature makes 43.
  EXPECT_EQ(a, 36u);
  EXPECT_EQ(b - a - 1, 127u);
  EXPECT_EQ(key.size() - b - 1, 43u);
  auto check = verify_jwt(key, kSecret, 1900000000);
  ASSERT_EQ(check.fault, JwtFault::None);
  EXPECT_EQ(check.claims["role"], "anon");
}

}  // namespace
}  // namespace standin
