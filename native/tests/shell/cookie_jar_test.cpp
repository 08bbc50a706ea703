#include "shell/net/cookie_jar.h"

#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace
}  // namespace veltrano
