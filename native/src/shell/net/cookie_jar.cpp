/*
 * Keeps one libcurl share as the cookie store and copies it from and to a JSON file. Loading and
 * saving each go through a short-lived easy handle that joins the share, as libcurl reads and sets
 * cookies through an easy handle.
 */
#include "shell/net/cookie_jar.h"

#include <nlohmann/json.hpp>

#include <iostream>

#include "shell/net/cookie_lines.h"
#include "shell/net/curl_setup.h"
#include "shell/services/store/store_file.h"

namespace veltrano::shell {

using nlohmann::json;

CookieJar::CookieJar(std::filesystem::path file) : file_(std::move(file)) {
  share_ = libcurl().curl_share_init();
  libcurl().curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieJar::lock);
  libcurl().curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieJar::unlock);
  // The lock callbacks get this pointer back, so the jar must stay at one address while the share
  // exists.
  libcurl().curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  libcurl().curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  // Comes last, as load() joins the share and so needs its locks and cookie sharing set up.
  load();
}

// libcurl refuses to free a share still in use, so joined handles must be cleaned up first.
CookieJar::~CookieJar() { libcurl().curl_share_cleanup(share_); }

void CookieJar::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<CookieJar*>(self)->locks_[data].lock();
}

void CookieJar::unlock(CURL*, curl_lock_data data, void* self) { static_cast<CookieJar*>(self)->locks_[data].unlock(); }

void CookieJar::join(CURL* handle) {
  libcurl().curl_easy_setopt(handle, CURLOPT_SHARE, share_);
  libcurl().curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");  // turns the cookie engine on
}

void CookieJar::load() {
  remove_leftover_temporaries(file_);  // of a save that a killed process left unfinished
  auto stored = read_store_file(file_);
  if (!stored) return;
  CurlEasy handle(libcurl().curl_easy_init());
  join(handle.get());
  for (const std::string& line : cookie_lines(*stored)) {
    libcurl().curl_easy_setopt(handle.get(), CURLOPT_COOKIELIST, line.c_str());
  }
}

void CookieJar::persist() {
  // Covers both the snapshot and the write, so an older snapshot cannot overwrite a newer one.
  std::lock_guard guard(persist_mutex_);
  if (auto saved = save(); !saved) std::cerr << "cookies not saved: " << saved.error().message << std::endl;
}

Status CookieJar::save() {
  CurlEasy handle(libcurl().curl_easy_init());
  join(handle.get());
  curl_slist* list = nullptr;
  // The list is the caller's to free; it stays null when there are no cookies, and an empty array
  // is saved.
  libcurl().curl_easy_getinfo(handle.get(), CURLINFO_COOKIELIST, &list);
  json cookies = json::array();
  for (curl_slist* item = list; item; item = item->next) {
    if (auto cookie = cookie_from_line(item->data)) cookies.push_back(*cookie);
  }
  libcurl().curl_slist_free_all(list);
  return write_store_file(file_, json{{"cookies", cookies}});
}

}  // namespace veltrano::shell
