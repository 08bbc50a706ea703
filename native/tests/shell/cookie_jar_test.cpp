#include "shell/net/cookie_jar.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_runtime.h"

namespace veltrano {
namespace {

TEST(CookieJar, ASaveThatFailsIsWrittenToStandardError) {
  test::TempDir dir;
  std::ofstream(dir.path() / "a-file") << "in the way of the cache directory";
  shell::CookieJar jar(dir.path() / "a-file" / ".cookies");

  testing::internal::CaptureStderr();
  jar.persist();
  std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged.rfind("cookies not saved: cannot create " + (dir.path() / "a-file").string(), 0), 0u) << logged;
}

}  // namespace
}  // namespace veltrano
