#include "shell/net/cookie_jar.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/net/cookie_lines.h"
#include "shell/net/curl_setup.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

TEST(CookieJar, ASaveThatFailsIsWrittenToStandardError) {
  test::TempDir dir;
  std::ofstream(dir.path() / "a-file") << "in the way of the cache directory";
  ASSERT_TRUE(shell::ensure_curl_initialised());  // as the transfer loop has, before it makes the jar
  shell::CookieJar jar(dir.path() / "a-file" / ".cookies");

  testing::internal::CaptureStderr();
  jar.persist();
  std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged.rfind("cookies not saved: cannot create " + (dir.path() / "a-file").string(), 0), 0u) << logged;
}

// The file is read from disk, where anything may have changed it: a cookie
// with a field of another type than the jar writes, or a text that would
// split libcurl's line, is left out, and the others still reach libcurl.
TEST(CookieFile, CookiesWithAFieldOfAnotherTypeAreLeftOut) {
  using nlohmann::json;
  const json good = {{"domain", "127.0.0.1"}, {"includeSubdomains", false},
                     {"path", "/"},           {"secure", true},
                     {"expires", 0},          {"name", "s"},
                     {"value", "v"},          {"httpOnly", true}};
  const std::pair<const char*, json> wrong[] = {
      {"httpOnly", "n"},
      {"secure", nullptr},
      {"includeSubdomains", 1},
      {"domain", 1},
      {"path", json::array()},
      {"name", false},
      {"value", json::object()},
      {"expires", "soon"},
      {"domain", "127.0.0.1\tTRUE"},
      {"value", "v\n.example.com"},
      {"path", "/\r"},
  };
  const std::vector<std::string> good_only = {shell::line_from_cookie(good)};
  EXPECT_EQ(good_only[0], "#HttpOnly_127.0.0.1\tFALSE\t/\tTRUE\t0\ts\tv");
  for (const auto& [field, value] : wrong) {
    json bad = good;
    bad[field] = value;
    EXPECT_EQ(shell::cookie_lines({{"cookies", {bad, good, "not a cookie"}}}), good_only) << field;
  }
  // A line whose expiry is not a number is no cookie.
  EXPECT_FALSE(shell::cookie_from_line("127.0.0.1\tFALSE\t/\tTRUE\tsoon\ts\tv"));
  EXPECT_TRUE(shell::cookie_from_line(good_only[0]));
}

}  // namespace
}  // namespace veltrano
