#include "shell/net/cookie_jar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "shell/net/cookie_file.h"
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

using nlohmann::json;

struct CookieFileCase {
  const char* name;
  std::string text;
  std::string error;  // empty: it loads
};

class CookieFileText : public testing::TestWithParam<CookieFileCase> {};

// Every field is read as the type it must be: one of another type makes the
// file corrupt, never an exception that ends the program.
TEST_P(CookieFileText, IsTakenOnlyWithEveryFieldOfItsType) {
  auto lines = shell::cookie_lines_from_text(GetParam().text);
  if (GetParam().error.empty()) {
    EXPECT_TRUE(lines) << lines.error().message;
  } else {
    ASSERT_FALSE(lines);
    EXPECT_EQ(lines.error().message, GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CookieFileText,
    testing::Values(
        CookieFileCase{"whole",
                       R"({"cookies":[{"domain":"api.example.com","includeSubdomains":false,"path":"/","secure":true,)"
                       R"("expires":1900000000,"name":"session","value":"abc","httpOnly":true}]})",
                       ""},
        CookieFileCase{"fields_missing_take_defaults", R"({"cookies":[{"name":"n","domain":"example.com"}]})", ""},
        CookieFileCase{"no_cookies_yet", "{}", ""},
        CookieFileCase{"expires_a_text", R"({"cookies":[{"expires":"soon"}]})", "cookie 0 `expires` is not an integer"},
        CookieFileCase{"expires_a_fraction", R"({"cookies":[{"expires":1.5}]})",
                       "cookie 0 `expires` is not an integer"},
        CookieFileCase{"expires_past_64_bits", R"({"cookies":[{"expires":18446744073709551615}]})",
                       "cookie 0 `expires` is not an integer"},
        CookieFileCase{"domain_a_number", R"({"cookies":[{"domain":5}]})", "cookie 0 `domain` is not a text"},
        CookieFileCase{"secure_a_text", R"({"cookies":[{"name":"a"},{"secure":"yes"}]})",
                       "cookie 1 `secure` is not true or false"},
        CookieFileCase{"value_with_a_tab", R"({"cookies":[{"value":"a\tb"}]})",
                       "cookie 0 `value` holds a tab, a line break or a NUL"},
        CookieFileCase{"name_with_a_line_break", R"({"cookies":[{"name":"a\nb"}]})",
                       "cookie 0 `name` holds a tab, a line break or a NUL"},
        CookieFileCase{"path_with_a_nul", R"({"cookies":[{"path":"/\u0000x"}]})",
                       "cookie 0 `path` holds a tab, a line break or a NUL"},
        CookieFileCase{"cookie_not_an_object", R"({"cookies":[1]})", "cookie 0 is not an object"},
        CookieFileCase{"cookies_not_a_list", R"({"cookies":{"a":1}})", "`cookies` is not a list"},
        CookieFileCase{"not_an_object", "[1]", "it is not a JSON object"},
        CookieFileCase{"not_json", "{\"cookies\": [", "invalid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string read_text(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  return text.str();
}

// A cookie file of the wrong shape or with a field of the wrong type is kept
// aside and reported once; the jar starts empty at once, and its next save
// writes a sound file. A sound file's cookies load and are saved back as
// they were.
TEST(CookieJar, AFileOfAnyShapeIsKeptAsideReportedAndStartedAfresh) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(shell::ensure_curl_initialised());
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"wrong type", [](const fs::path& p) { std::ofstream(p) << R"({"cookies":[{"expires":"soon"}]})"; },
       "cookie 0 `expires` is not an integer"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directories(p); }, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    fs::path file = dir.path() / ".cookies";
    c.make(file);
    std::vector<shell::LocalFileProblem> reported;
    testing::internal::CaptureStderr();
    {
      shell::CookieJar jar(file, [&](const shell::LocalFileProblem& problem) { reported.push_back(problem); });
      jar.persist();
    }
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(reported.size(), 1u) << c.name;
    EXPECT_EQ(reported[0].path, file.string()) << c.name;
    EXPECT_EQ(reported[0].reason, c.reason) << c.name;
    EXPECT_EQ(reported[0].kept_as.rfind(file.string() + ".corrupt-", 0), 0u) << c.name;
    EXPECT_TRUE(fs::exists(fs::symlink_status(reported[0].kept_as))) << c.name;
    EXPECT_EQ(read_text(file), "{\n  \"cookies\": []\n}") << c.name;
  }

  test::TempDir dir;
  fs::path file = dir.path() / ".cookies";
  json sound = {{"cookies",
                 {{{"domain", "api.example.com"},
                   {"includeSubdomains", false},
                   {"path", "/v1"},
                   {"secure", true},
                   {"expires", 1900000000},
                   {"name", "session"},
                   {"value", "abc"},
                   {"httpOnly", true}}}}};
  std::ofstream(file) << sound.dump();
  bool reported = false;
  {
    shell::CookieJar jar(file, [&](const shell::LocalFileProblem&) { reported = true; });
    jar.persist();
  }
  EXPECT_FALSE(reported);
  EXPECT_EQ(json::parse(read_text(file)), sound);
}

}  // namespace
}  // namespace veltrano
