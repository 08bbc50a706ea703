/*
 * Covers reading a .env file: parsing its text, finding it from the current folder upwards, and
 * loading its variables into the process environment. The disk tests build a folder tree of their
 * own and change into it, because load_dotenv starts at the current directory. The environment
 * outlives each test, so variables are unset before the load that should or should not set them.
 * Warnings are checked by capturing standard error around that call.
 */
#include "host/env_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "host/env_file_access.h"
#include "host/steering_variables.h"

namespace {

namespace fs = std::filesystem;
using veltrano::env_file::find_env_file;
using veltrano::env_file::load_dotenv;
using veltrano::env_file::parse_env_text;
using veltrano::env_file::steered_by;
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct ParseCase {
  const char* name;
  std::string text;
  Pairs expected;
};

class EnvParse : public testing::TestWithParam<ParseCase> {};

// A malformed line ends the reading but keeps what came before it. In third_line_malformed, A and
// B are returned, while the well-formed C after the bad line is lost.
TEST_P(EnvParse, ReadsAssignmentsUntilTheFirstMalformedLine) {
  EXPECT_EQ(parse_env_text(GetParam().text), GetParam().expected);
}

// An unquoted value ends before " #", so "4 # tail" gives 4, while a quoted "x # y" is kept whole.
// Double quotes turn \n into a line break and may span lines; single quotes keep the backslash.
// Text after a closing quote makes the whole line malformed, so not even the quoted value is
// returned.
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
  // The process id and the test name keep test programs that run side by side out of each other's
  // folders. A leftover folder of the same name is removed first, so no old .env can be found.
  void SetUp() override {
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');  // a parameterised test's name holds one
    root_ = fs::temp_directory_path() / ("veltrano-env-" + std::to_string(getpid()) + "-" + test);
    fs::remove_all(root_);
    fs::create_directories(root_ / "a" / "b");
    previous_ = fs::current_path();
  }
  void TearDown() override {
    // The current directory belongs to the whole process. It is restored before the tree is
    // removed, or the next test would start in a folder that no longer exists.
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens the file.
  void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path root_;
  fs::path previous_;
};

// The search goes on past root_ to the folders above it, so the check only rules out a hit inside
// this test's tree.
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

// Combines three rules. The file is found two levels up, a variable that is already set keeps its
// value, and the broken third line stops the reading, so NEW is set while LATE stays unset.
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

// From a/b the search reaches a before root_, so inner decides the value.
TEST_F(EnvFileOnDisk, TheNearestFileWins) {
  write(root_ / ".env", "VELTRANO_TEST_NEAR=outer\n");
  write(root_ / "a" / ".env", "VELTRANO_TEST_NEAR=inner\n");
  ::unsetenv("VELTRANO_TEST_NEAR");
  fs::current_path(root_ / "a" / "b");
  load_dotenv();
  EXPECT_STREQ(std::getenv("VELTRANO_TEST_NEAR"), "inner");
}

TEST_F(EnvFileOnDisk, VariablesThatSteerTheProgramAreIgnoredWithAWarningThatNamesOnlyTheKey) {
  const std::string ignored[] = {
      // code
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
      "OPENSSL_MODULES",
      "WEBKIT_INJECTED_BUNDLE_PATH",
      "WEBKIT_INSPECTOR_SERVER",
      "WEBKIT_EXEC_PATH",
      "JSC_useDollarVM",
      "LIBGL_DRIVERS_PATH",
      "__EGL_VENDOR_LIBRARY_DIRS",
      "__GLX_VENDOR_LIBRARY_NAME",
      "MESA_LOADER_DRIVER_OVERRIDE",
      "VK_ICD_FILENAMES",
      "P11_KIT_SERVER_ADDRESS",
      "GSETTINGS_SCHEMA_DIR",
      "PYTHONPATH",
      "BASH_ENV",
      // folders
      "XDG_DATA_HOME",
      "XDG_CONFIG_HOME",
      "XDG_CACHE_HOME",
      "XDG_RUNTIME_DIR",
      "XDG_DATA_DIRS",
      "XDG_CURRENT_DESKTOP",
      "HOME",
      "TMPDIR",
      "TMP",
      "TEMP",
      "G_RESOURCE_OVERLAYS",
      "FONTCONFIG_FILE",
      "FONTCONFIG_PATH",
      "ICU_DATA",
      "LOCPATH",
      "XKB_CONFIG_ROOT",
      // programs, displays, buses
      "PATH",
      "BROWSER",
      "DESKTOP_SESSION",
      "DISPLAY",
      "WAYLAND_DISPLAY",
      "XAUTHORITY",
      "DBUS_SESSION_BUS_ADDRESS",
      "DBUS_SYSTEM_BUS_ADDRESS",
      "AT_SPI_BUS_ADDRESS",
      // the network path
      "http_proxy",
      "https_proxy",
      "HTTPS_PROXY",
      "all_proxy",
      "ALL_PROXY",
      "no_proxy",
      "NO_PROXY",
      "ftp_proxy",
      "Https_Proxy",
      "CURL_CA_BUNDLE",
      "CURL_SSL_BACKEND",
      "SOUP_DEBUG",
      "HOSTALIASES",
      // trust and TLS secrets
      "SSLKEYLOGFILE",
      "SSL_CERT_FILE",
      "SSL_CERT_DIR",
      "GNUTLS_SYSTEM_PRIORITY_FILE",
  };

  // BEFORE and AFTER enclose the ignored keys. Both must be set, which shows that an ignored key
  // is skipped on its own and does not end the reading as a malformed line does.
  std::string text = "VELTRANO_TEST_BEFORE=1\n";
  for (const std::string& key : ignored) text += key + "=/nowhere/value-of-" + key + "\n";
  text += "VELTRANO_TEST_AFTER=2\n";
  write(root_ / ".env", text);
  // Remembers which of these variables the real environment already held, PATH and HOME for
  // instance. The clean-up at the end leaves those alone and unsets just the others.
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
    // A value from the real environment may remain, so the test looks for the file's "/nowhere/"
    // marker instead of expecting the variable to be unset.
    EXPECT_TRUE(!value || std::string(value).find("/nowhere/") == std::string::npos) << key;
    // The spaces around the key force a whole-word match. Without them the warning for TMPDIR
    // would also satisfy the search for TMP.
    EXPECT_NE(warnings.find(" " + key + " "), std::string::npos) << key;
  }
  EXPECT_EQ(warnings.find("/nowhere/"), std::string::npos) << "a value never reaches the console";
  for (const std::string& key : ignored) {
    if (std::find(present.begin(), present.end(), key) == present.end()) ::unsetenv(key.c_str());
  }
}

// These names resemble ignored ones but must pass: HOMEPAGE starts like HOME, PATHS like PATH,
// CURLY like CURL_, and PROXY_HOST contains the word proxy. A looser prefix or substring match
// would take ordinary settings away from the application. nullopt means that the key is not held
// back.
TEST(EnvSteering, SettingsOfTheApplicationItselfAreTaken) {
  for (const char* key : {"VELTRANO_TEST", "LANG", "LC_ALL", "API_URL", "PROXY_HOST", "MY_PROXY_PORT", "XDG", "GTK",
                          "CURLY", "HOMEPAGE", "PATHS", "SSL_MODE", "DBUS", "G"}) {
    EXPECT_EQ(steered_by(key), std::nullopt) << key;
  }
}

// Who could have written the file, and how large it is: each case below is
// ignored as a whole, with one line on standard error that names the file and
// the reason, and no variable of it is set.
struct UntrustedCase {
  // The reason is searched for as a part of the warning line, so it needs to hold only the words
  // that tell one case from another.
  const char* name;
  std::function<void(const fs::path& folder)> arrange;  // ".env" is in `folder`
  const char* reason;
  bool needs_root = false;
};

constexpr uid_t OTHER_USER = 65534;  // nobody

class UntrustedEnvFile : public EnvFileOnDisk, public testing::WithParamInterface<UntrustedCase> {};

// A valid .env is written first and then altered by arrange, so the alteration is the only cause
// for refusing it. The folder is a level below root_, which leaves root_ free for a file outside
// it, as the link case needs.
TEST_P(UntrustedEnvFile, IsIgnoredWithOneLine) {
  if (GetParam().needs_root && ::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  fs::path folder = root_ / "a";
  write(folder / ".env", "VELTRANO_TEST_UNTRUSTED=set\n");
  GetParam().arrange(folder);
  ::unsetenv("VELTRANO_TEST_UNTRUSTED");
  fs::current_path(folder);

  testing::internal::CaptureStderr();
  load_dotenv();
  std::string lines = testing::internal::GetCapturedStderr();

  EXPECT_EQ(std::getenv("VELTRANO_TEST_UNTRUSTED"), nullptr);
  // Exactly one line break means one warning for the file: the refusal is neither silent nor
  // repeated for its variables.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_NE(lines.find((folder / ".env").string()), std::string::npos) << lines;
  EXPECT_NE(lines.find(GetParam().reason), std::string::npos) << lines;
}

// Replaces the permission bits outright and is not narrowed by the umask, so write bits for group
// and others really take effect.
void mode(const fs::path& path, int bits) { fs::permissions(path, fs::perms(bits)); }

// One write bit for group (0664) or for others (0646) is enough to refuse the file, and the folder
// is held to the same rule. The sticky bit in 01777 stops users from removing each other's files,
// but such a folder is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Table, UntrustedEnvFile,
    testing::Values(
        UntrustedCase{"group_writable", [](const fs::path& f) { mode(f / ".env", 0664); }, "other users can write it"},
        UntrustedCase{"world_writable", [](const fs::path& f) { mode(f / ".env", 0646); }, "other users can write it"},
        UntrustedCase{"folder_world_writable", [](const fs::path& f) { mode(f, 0777); },
                      "in a folder that other users can write"},
        UntrustedCase{"folder_sticky_like_tmp", [](const fs::path& f) { mode(f, 01777); },
                      "in a folder that other users can write"},
        UntrustedCase{"folder_group_writable", [](const fs::path& f) { mode(f, 0775); },
                      "in a folder that other users can write"},
        UntrustedCase{"too_large",
                      [](const fs::path& f) {
                        // Appends, so the valid assignment stays at the top. The comment line
                        // alone exceeds the limit by 3 bytes, and still the variable must not be
                        // set: the file is refused whole, not cut at the limit.
                        std::ofstream(f / ".env", std::ios::app)
                            << "# " << std::string(veltrano::env_file::MAX_ENV_FILE_BYTES, 'x') << "\n";
                      },
                      "larger than"},
        UntrustedCase{"owned_by_another_user",
                      [](const fs::path& f) { ASSERT_EQ(::chown((f / ".env").c_str(), OTHER_USER, OTHER_USER), 0); },
                      "belongs to another user", true},
        UntrustedCase{"folder_of_another_user",
                      [](const fs::path& f) { ASSERT_EQ(::chown(f.c_str(), OTHER_USER, OTHER_USER), 0); },
                      "folder belongs to another user", true},
        UntrustedCase{"link_to_a_file_of_another_user",
                      [](const fs::path& f) {
                        // The link itself belongs to the test's user and only its target to
                        // someone else, so this passes only if the owner of the target is judged.
                        // The old .env is removed first because create_symlink fails on an
                        // existing name.
                        std::ofstream(f.parent_path() / "theirs") << "VELTRANO_TEST_UNTRUSTED=set\n";
                        ASSERT_EQ(::chown((f.parent_path() / "theirs").c_str(), OTHER_USER, OTHER_USER), 0);
                        fs::remove(f / ".env");
                        fs::create_symlink(f.parent_path() / "theirs", f / ".env");
                      },
                      "belongs to another user", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnvFileOnDisk, AFileAtTheSizeLimitIsRead) {
  std::string text = "VELTRANO_TEST_SIZE=ok\n# ";
  // Fills the file to exactly the limit. The text so far has 24 bytes, so the limit less 25 times
  // 'x' plus the line break completes it. One byte more would no longer be the boundary case.
  text += std::string(veltrano::env_file::MAX_ENV_FILE_BYTES - text.size() - 1, 'x') + "\n";
  write(root_ / ".env", text);
  ::unsetenv("VELTRANO_TEST_SIZE");
  fs::current_path(root_);
  load_dotenv();
  EXPECT_STREQ(std::getenv("VELTRANO_TEST_SIZE"), "ok");
}

// An ordinary open of a FIFO for reading blocks until a writer appears, and none does here, so a
// reader that waited would hang the test. Mode 0600 leaves the file type as the reason for the
// refusal.
TEST_F(EnvFileOnDisk, AFifoIsRefusedWithoutWaitingForAWriter) {
  ASSERT_EQ(::mkfifo((root_ / ".env").c_str(), 0600), 0);
  auto read = veltrano::env_file::read_env_file_of_user(root_ / ".env");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "it is not a regular file");
}

}  // namespace
