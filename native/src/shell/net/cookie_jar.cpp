#include "shell/net/cookie_jar.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <sstream>
#include <vector>

#include "shell/net/curl_setup.h"
#include "shell/services/store/store_file.h"

namespace veltrano::shell {
namespace {

using nlohmann::json;

constexpr std::string_view HTTP_ONLY_PREFIX = "#HttpOnly_";

// One line of libcurl's cookie list (the Netscape layout) as JSON.
std::optional<json> cookie_from_line(std::string line) {
  bool http_only = line.rfind(HTTP_ONLY_PREFIX, 0) == 0;
  if (http_only) line.erase(0, HTTP_ONLY_PREFIX.size());
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  if (fields.size() == 6) fields.emplace_back();  // an empty value
  if (fields.size() != 7) return std::nullopt;
  return json{{"domain", fields[0]},
              {"includeSubdomains", fields[1] == "TRUE"},
              {"path", fields[2]},
              {"secure", fields[3] == "TRUE"},
              {"expires", std::stoll(fields[4])},
              {"name", fields[5]},
              {"value", fields[6]},
              {"httpOnly", http_only}};
}

std::string line_from_cookie(const json& cookie) {
  std::string domain = cookie.value("domain", "");
  if (cookie.value("httpOnly", false)) domain = std::string(HTTP_ONLY_PREFIX) + domain;
  auto flag = [](bool value) { return value ? "TRUE" : "FALSE"; };
  return domain + "\t" + flag(cookie.value("includeSubdomains", false)) + "\t" + cookie.value("path", "/") + "\t" +
         flag(cookie.value("secure", false)) + "\t" + std::to_string(cookie.value("expires", 0LL)) + "\t" +
         cookie.value("name", "") + "\t" + cookie.value("value", "");
}

}  // namespace

CookieJar::CookieJar(std::filesystem::path file) : file_(std::move(file)) {
  share_ = libcurl().curl_share_init();
  libcurl().curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieJar::lock);
  libcurl().curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieJar::unlock);
  libcurl().curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  libcurl().curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  load();
}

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
  remove_leftover_temporaries(file_);    // of a save that a killed process left unfinished
  auto stored = read_store_file(file_);  // a JSON object {"cookies": [...]}
  if (!stored || !stored->contains("cookies") || !stored->at("cookies").is_array()) return;
  CurlEasy handle(libcurl().curl_easy_init());
  join(handle.get());
  for (const auto& cookie : stored->at("cookies")) {
    if (cookie.is_object())
      libcurl().curl_easy_setopt(handle.get(), CURLOPT_COOKIELIST, line_from_cookie(cookie).c_str());
  }
}

void CookieJar::persist() {
  std::lock_guard guard(persist_mutex_);
  if (auto saved = save(); !saved) std::cerr << "cookies not saved: " << saved.error().message << std::endl;
}

Status CookieJar::save() {
  CurlEasy handle(libcurl().curl_easy_init());
  join(handle.get());
  curl_slist* list = nullptr;
  libcurl().curl_easy_getinfo(handle.get(), CURLINFO_COOKIELIST, &list);
  json cookies = json::array();
  for (curl_slist* item = list; item; item = item->next) {
    if (auto cookie = cookie_from_line(item->data)) cookies.push_back(*cookie);
  }
  libcurl().curl_slist_free_all(list);
  return write_store_file(file_, json{{"cookies", cookies}});
}

}  // namespace veltrano::shell
