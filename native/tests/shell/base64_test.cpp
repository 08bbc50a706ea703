/*
 * Pins the base64 pair down with fixed vectors in both directions, a round trip over all 256 byte
 * values, and malformed texts that must decode to nullopt instead of to their valid part.
 */
#include "shell/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using veltrano::shell::base64_decode;
using veltrano::shell::base64_encode;

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  // The last pair states its length, 4, because the zero byte would otherwise end the string after
  // two bytes.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00?", 4), "//4APw=="},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(plain), encoded) << encoded;
    EXPECT_EQ(base64_decode(encoded), plain) << encoded;
  }
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  EXPECT_EQ(base64_decode(base64_encode(every_byte)), every_byte);
}

TEST(Base64, RefusesWhatIsNotBase64AsAWhole) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the embedded zero: as a plain C string that text would end at "Zm9v",
  // which is valid.
  for (std::string_view text : {"Zg="sv, "Zm9vY"sv, "Zm9v\n"sv, " Zm9v"sv, "Zm9!"sv, "Zg==Zg=="sv, "=Zg="sv, "Zg=a"sv,
                                "Z==="sv, "===="sv, "Zm9v\0Zg="sv, "untrusted comment: x"sv}) {
    EXPECT_EQ(base64_decode(text), std::nullopt) << text;
  }
}

}  // namespace
