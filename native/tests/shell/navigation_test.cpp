// Where the main window may go, and what may start loading in any frame.
#include <gtest/gtest.h>

#include "shell/navigation.h"

namespace veltrano {
namespace {

using shell::MainFrameNavigation;

// Outside addresses are not handed on from a stopped navigation: a frame may
// have started it.
TEST(Navigation, TheMainWindowShowsOnlyItsOwnPages) {
  struct Row {
    const char* url;
    MainFrameNavigation expected;
  };
  const Row rows[] = {
      {"app://localhost/", MainFrameNavigation::Show},
      {"app://localhost/settings/?tab=updates#top", MainFrameNavigation::Show},
      {"https://veltrano.example/terms", MainFrameNavigation::Refuse},
      {"http://127.0.0.1:8080/page", MainFrameNavigation::Refuse},
      {"mailto:help@veltrano.example", MainFrameNavigation::Refuse},
      {"tel:+4930123456", MainFrameNavigation::Refuse},
      {"app://localhost.example.com/", MainFrameNavigation::Refuse},
      {"app://evil/", MainFrameNavigation::Refuse},
      {"about:blank", MainFrameNavigation::Refuse},
      {"about:srcdoc", MainFrameNavigation::Refuse},
      {"data:text/html,<p>hi</p>", MainFrameNavigation::Refuse},
      {"blob:app://localhost/6f2c", MainFrameNavigation::Refuse},
      {"file:///etc/passwd", MainFrameNavigation::Refuse},
      {"javascript:alert(1)", MainFrameNavigation::Refuse},
      {"ftp://files.example/", MainFrameNavigation::Refuse},
      {"https://", MainFrameNavigation::Refuse},
      {"", MainFrameNavigation::Refuse},
  };
  for (const Row& row : rows) EXPECT_EQ(shell::main_frame_navigation(row.url), row.expected) << row.url;
}

// Frames get more room than the main window: https, data, blob and about:srcdoc addresses are
// refused there but may start here. about:blank is refused by both checks.
TEST(Navigation, FramesMayStartWebDataAndSrcdocDocumentsButNothingLocal) {
  for (const char* url : {"app://localhost/", "https://example.com/", "http://127.0.0.1:9/", "data:text/html,x",
                          "blob:app://localhost/1", "about:srcdoc", "HTTPS://X/"}) {
    EXPECT_TRUE(shell::may_start_navigation(url)) << url;
  }
  // mailto and tel addresses may not start a navigation, although is_openable_address accepts them
  // for handing on. The empty string, the lone colon and no-scheme have no scheme to judge and are
  // refused too.
  for (const char* url : {"about:blank", "about:config", "file:///etc/passwd", "ftp://x/", "javascript:void(0)",
                          "webkit://gpu", "x-unknown:thing", "", ":", "no-scheme", "mailto:a@b.example", "tel:1"}) {
    EXPECT_FALSE(shell::may_start_navigation(url)) << url;
  }
}

}  // namespace
}  // namespace veltrano
