#include "host/env_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using veltrano::env_file::find_env_file;
using veltrano::env_file::load_dotenv;
using veltrano::env_file::parse_env_text;
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct ParseCase {
  const char* name;
  std::string text;
  Pairs expected;
};

class EnvParse : public testing::TestWithParam<ParseCase> {};

TEST_P(EnvParse, ReadsAssignmentsUntilTheFirstMalformedLine) {
  EXPECT_EQ(parse_env_text(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnvParse,
    testing::Values(
        ParseCase{"plain", "A=1\nB=two words\n", {{"A", "1"}, {"B", "two words"}}},
        ParseCase{"comments_blank_export", "# note\n\nexport C=3\nD=4 # tail\n", {{"C", "3"}, {"D", "4"}}},
        ParseCase{"quotes", "E=\"a\\nb\"\nF='raw\\n'\nG=\"x # y\"\n", {{"E", "a\nb"}, {"F", "raw\\n"}, {"G", "x # y"}}},
        ParseCase{"multiline_quote", "H=\"one\ntwo\"\nI=5\n", {{"H", "one\ntwo"}, {"I", "5"}}},
        ParseCase{"empty_value", "J=\n", {{"J", ""}}},
        ParseCase{"third_line_malformed", "A=1\nB=2\nthis is not an assignment\nC=3\n", {{"A", "1"}, {"B", "2"}}},
        ParseCase{"bad_key", "A=1\n1X=2\nC=3\n", {{"A", "1"}}},
        ParseCase{"unterminated_quote", "A=1\nB=\"open\nC=3\n", {{"A", "1"}}},
        ParseCase{"text_after_quote", "A='x' y\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class EnvFileOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("veltrano-env-" + std::to_string(getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "a" / "b");
    previous_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path root_;
  fs::path previous_;
};

TEST_F(EnvFileOnDisk, NoneFoundIsSilent) {
  fs::current_path(root_ / "a" / "b");
  auto found = find_env_file(fs::current_path());
  // Nothing below our root; a stray file further up is not ours to judge.
  EXPECT_TRUE(!found || !found->string().starts_with(root_.string()));
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  load_dotenv();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(EnvFileOnDisk, FoundInAParentDirectoryAndNeverOverrides) {
  write(root_ / ".env",
        "VELTRANO_TEST_NEW=from-file\nVELTRANO_TEST_SET=from-file\nbroken line\nVELTRANO_TEST_LATE=x\n");
  fs::create_directories(root_ / "a" / "b" / "dir.env");  // a directory named like the file is skipped
  ::setenv("VELTRANO_TEST_SET", "from-environment", 1);
  ::unsetenv("VELTRANO_TEST_NEW");
  ::unsetenv("VELTRANO_TEST_LATE");
  fs::current_path(root_ / "a" / "b");

  load_dotenv();

  EXPECT_EQ(find_env_file(fs::current_path()), root_ / ".env");
  EXPECT_STREQ(std::getenv("VELTRANO_TEST_NEW"), "from-file");
  EXPECT_STREQ(std::getenv("VELTRANO_TEST_SET"), "from-environment");
  EXPECT_EQ(std::getenv("VELTRANO_TEST_LATE"), nullptr);
}

TEST_F(EnvFileOnDisk, TheNearestFileWins) {
  write(root_ / ".env", "VELTRANO_TEST_NEAR=outer\n");
  write(root_ / "a" / ".env", "VELTRANO_TEST_NEAR=inner\n");
  ::unsetenv("VELTRANO_TEST_NEAR");
  fs::current_path(root_ / "a" / "b");
  load_dotenv();
  EXPECT_STREQ(std::getenv("VELTRANO_TEST_NEAR"), "inner");
}

TEST_F(EnvFileOnDisk, VariablesThatLoadCodeAreIgnoredWithAWarningThatNamesOnlyTheKey) {
  const std::string ignored[] = {
      "LD_PRELOAD",
      "LD_LIBRARY_PATH",
      "LD_AUDIT",
      "GTK_MODULES",
      "GTK3_MODULES",
      "GTK_PATH",
      "GTK_IM_MODULE_FILE",
      "GIO_EXTRA_MODULES",
      "GIO_MODULE_DIR",
      "GST_PLUGIN_PATH",
      "GST_PLUGIN_PATH_1_0",
      "GST_PLUGIN_SCANNER_1_0",
      "GDK_PIXBUF_MODULE_FILE",
      "GDK_PIXBUF_MODULEDIR",
      "GCONV_PATH",
      "OPENSSL_CONF",
      "WEBKIT_INJECTED_BUNDLE_PATH",
      "WEBKIT_INSPECTOR_SERVER",
      "WEBKIT_EXEC_PATH",
      "JSC_useDollarVM",
      "LIBGL_DRIVERS_PATH",
      "__EGL_VENDOR_LIBRARY_DIRS",
      "VK_ICD_FILENAMES",
      "PYTHONPATH",
      "BASH_ENV",
  };
  std::string text = "VELTRANO_TEST_BEFORE=1\n";
  for (const std::string& key : ignored) text += key + "=/nowhere/value-of-" + key + "\n";
  text += "VELTRANO_TEST_AFTER=2\n";
  write(root_ / ".env", text);
  std::vector<std::string> present;
  for (const std::string& key : ignored) {
    if (std::getenv(key.c_str())) present.push_back(key);
  }
  ::unsetenv("VELTRANO_TEST_BEFORE");
  ::unsetenv("VELTRANO_TEST_AFTER");
  fs::current_path(root_);

  testing::internal::CaptureStderr();
  load_dotenv();
  std::string warnings = testing::internal::GetCapturedStderr();

  EXPECT_STREQ(std::getenv("VELTRANO_TEST_BEFORE"), "1");
  EXPECT_STREQ(std::getenv("VELTRANO_TEST_AFTER"), "2");
  for (const std::string& key : ignored) {
    const char* value = std::getenv(key.c_str());
    EXPECT_TRUE(!value || std::string(value).find("/nowhere/") == std::string::npos) << key;
    EXPECT_NE(warnings.find(" " + key + " "), std::string::npos) << key;
  }
  EXPECT_EQ(warnings.find("/nowhere/"), std::string::npos) << "a value never reaches the console";
  for (const std::string& key : ignored) {
    if (std::find(present.begin(), present.end(), key) == present.end()) ::unsetenv(key.c_str());
  }
}

}  // namespace
