/*
 * Runs a table of addresses through the check that decides what may be handed to an outside
 * program. Control bytes anywhere in the address make it refused, even when its scheme is an
 * accepted one.
 */
#include <gtest/gtest.h>

#include "shell/services/shell_open_service.h"

namespace veltrano {
namespace {

struct OpenCase {
  // Also becomes the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::string address;
  bool openable;
};

class ShellOpenAddress : public testing::TestWithParam<OpenCase> {};

TEST_P(ShellOpenAddress, OnlyPlainWebMailAndTelephoneAddressesReachTheHandler) {
  EXPECT_EQ(shell::is_openable_address(GetParam().address), GetParam().openable) << GetParam().address;
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Table, ShellOpenAddress,
    testing::Values(OpenCase{"https", "https://example.com/docs?x=1", true},
                    OpenCase{"http", "http://example.com", true},
                    OpenCase{"mailto", "mailto:someone@example.com", true}, OpenCase{"tel", "tel:+4930123456", true},
                    OpenCase{"file", "file:///etc/passwd", false}, OpenCase{"scheme_only", "https://", false},
                    OpenCase{"option_like", "https://-x", false},
                    OpenCase{"nul", "https://example.com/a\0--new-window"s, false},
                    OpenCase{"line_feed", "https://example.com/a\nX-Extra: 1", false},
                    OpenCase{"carriage_return", "mailto:a@example.com\r\nbcc:b@example.com", false},
                    OpenCase{"tab", "https://example.com/\tb", false},
                    OpenCase{"escape", "https://example.com/\x1b[2J", false}, OpenCase{"del", "tel:+49\x7f", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrano
