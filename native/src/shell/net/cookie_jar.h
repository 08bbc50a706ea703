#pragma once

#include <curl/curl.h>

#include <array>
#include <filesystem>
#include <mutex>

#include "shell/page_notices.h"
#include "shell/result.h"

namespace veltrano::shell {

// The HTTP service's cookies: kept by libcurl in a share that every request
// joins, persisted as a JSON list in one file (".cookies" in the cache
// directory) after each response. Made once libcurl is set up
// (ensure_curl_initialised). A file that cannot be taken (not a regular
// file, not JSON, a field of the wrong type) is kept aside, the jar starts
// empty, and `report` hears of it.
class CookieJar {
 public:
  explicit CookieJar(std::filesystem::path file, LocalFileReport report = {});
  ~CookieJar();
  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // Lets a request send and receive the jar's cookies.
  void join(CURL* handle);
  // Writes the jar to its file. Nobody waits on it (the response has its
  // answer already), so a failure goes to standard error.
  void persist();

  const std::filesystem::path& file() const { return file_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);
  void load();
  Status save();

  std::filesystem::path file_;
  LocalFileReport report_;
  CURLSH* share_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
  std::mutex persist_mutex_;
};

}  // namespace veltrano::shell
