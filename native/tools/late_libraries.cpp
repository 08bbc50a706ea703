// The libraries the host opens on first use, as a program linked to them.
// The release reads the package's Depends from this program's links (so
// dpkg-shlibdeps weighs the very functions the host calls) and takes the
// sonames it prints as libraries the installed program also needs. It fails
// when a soname the host opens is not the one the build links.
#include <dlfcn.h>

#include <cstdio>

#include "shell/libs/archive_library.h"
#include "shell/libs/crypto_library.h"
#include "shell/libs/curl_library.h"
#include "shell/libs/sodium_library.h"

#define VELTRANO_REFERENCE(name) reinterpret_cast<void*>(&::name),

// Kept, with the links it makes, though nothing reads it.
[[gnu::used]] static void* const functions_the_host_calls[] = {
    VELTRANO_CURL_FUNCTIONS(VELTRANO_REFERENCE) VELTRANO_SODIUM_FUNCTIONS(VELTRANO_REFERENCE)
        VELTRANO_ARCHIVE_FUNCTIONS(VELTRANO_REFERENCE) VELTRANO_CRYPTO_FUNCTIONS(VELTRANO_REFERENCE)};

int main() {
  using namespace veltrano::shell;
  for (const char* soname : {CurlApi::SONAME, SodiumApi::SONAME, ArchiveApi::SONAME, CryptoApi::SONAME}) {
    if (!dlopen(soname, RTLD_NOW | RTLD_NOLOAD)) {
      std::fprintf(stderr, "late_libraries: the host opens %s, which this build does not link\n", soname);
      return 1;
    }
    std::puts(soname);
  }
  return 0;
}
