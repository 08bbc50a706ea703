// The libraries the shell opens on first use: a failure to load names the
// library and the loader's reason and is kept; the real ones bind every
// function the shell calls.
#include <gtest/gtest.h>

#include <string>

#include "shell/libs/archive_library.h"
#include "shell/libs/curl_library.h"
#include "shell/libs/sodium_library.h"

namespace veltrano {
namespace {

using shell::LazyLibrary;
using shell::SymbolBinder;

// libcurl's table, but with a function libcurl does not have.
struct CurlWithUnknownFunction {
  void (*no_such_function)() = nullptr;
  static void bind(SymbolBinder& bind, CurlWithUnknownFunction& api) {
    bind("curl_no_such_function", api.no_such_function);
  }
};

TEST(LateLibrary, AMissingLibraryIsAnErrorNamingItAndTheLoadersReason) {
  LazyLibrary<shell::CurlApi> missing("libcurl-missing.so.4");
  for (int attempt = 0; attempt < 2; ++attempt) {  // the second answer is the kept first one
    auto loaded = missing.load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().code, "library");
    EXPECT_EQ(loaded.error().message,
              "could not load libcurl-missing.so.4: libcurl-missing.so.4: cannot open shared object file: No such "
              "file or directory");
  }
}

TEST(LateLibrary, AMissingFunctionIsAnErrorNamingTheLibraryAndTheFunction) {
  LazyLibrary<CurlWithUnknownFunction> library(shell::CurlApi::SONAME);
  auto loaded = library.load();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message.rfind("could not load libcurl.so.4: ", 0), 0u) << loaded.error().message;
  EXPECT_NE(loaded.error().message.find("undefined symbol: curl_no_such_function"), std::string::npos)
      << loaded.error().message;
}

TEST(LateLibrary, TheShellsLibrariesLoadWithEveryFunctionItCalls) {
  auto curl = shell::load_libcurl();
  ASSERT_TRUE(curl) << curl.error().message;
  auto sodium = shell::load_libsodium();
  ASSERT_TRUE(sodium) << sodium.error().message;
  auto archive = shell::load_libarchive();
  ASSERT_TRUE(archive) << archive.error().message;
  // The table is the one the services call through, and works.
  EXPECT_STREQ(shell::libcurl().curl_easy_strerror(CURLE_OK), "No error");
  EXPECT_GE(shell::libsodium().sodium_init(), 0);
  EXPECT_EQ(&shell::libcurl(), *curl);
}

}  // namespace
}  // namespace veltrano
