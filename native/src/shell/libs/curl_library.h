/*
 * Gives the shell libcurl's easy, multi, share and URL functions through a table filled at run
 * time. One list supplies both the members and their binding, and libcurl() may be used once
 * load_libcurl() has succeeded.
 */
#pragma once

#include <curl/curl.h>

#include "shell/libs/shared_library.h"

namespace veltrano::shell {

// Every libcurl function the shell calls.
#define VELTRANO_CURL_FUNCTIONS(X) \
  X(curl_easy_cleanup)             \
  X(curl_easy_getinfo)             \
  X(curl_easy_init)                \
  X(curl_easy_pause)               \
  X(curl_easy_perform)             \
  X(curl_easy_setopt)              \
  X(curl_easy_strerror)            \
  X(curl_free)                     \
  X(curl_global_init)              \
  X(curl_multi_add_handle)         \
  X(curl_multi_cleanup)            \
  X(curl_multi_info_read)          \
  X(curl_multi_init)               \
  X(curl_multi_perform)            \
  X(curl_multi_poll)               \
  X(curl_multi_remove_handle)      \
  X(curl_multi_wakeup)             \
  X(curl_share_cleanup)            \
  X(curl_share_init)               \
  X(curl_share_setopt)             \
  X(curl_slist_append)             \
  X(curl_slist_free_all)           \
  X(curl_url)                      \
  X(curl_url_cleanup)              \
  X(curl_url_get)                  \
  X(curl_url_set)

// Some of these functions, such as curl_easy_setopt, take variable arguments: the compiler does
// not convert what is passed, so a numeric option needs a real long, as in 1L.
struct CurlApi {
  // The number is the binary interface version, not curl's release number.
  static constexpr const char* SONAME = "libcurl.so.4";
  VELTRANO_CURL_FUNCTIONS(VELTRANO_LIBRARY_SLOT)
  static void bind(SymbolBinder& bind, CurlApi& api) { VELTRANO_CURL_FUNCTIONS(VELTRANO_LIBRARY_BIND) }
};

// libcurl, opened on first use and kept for the life of the process.
inline Result<const CurlApi*> load_libcurl() { return process_library<CurlApi>().load(); }
// Its functions; only after load_libcurl() has succeeded.
inline const CurlApi& libcurl() { return process_library<CurlApi>().api(); }

}  // namespace veltrano::shell
