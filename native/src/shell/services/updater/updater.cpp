#include "shell/services/updater/updater.h"

#include <cstdio>

#include "context/app_config.h"
#include "shell/net/curl_setup.h"
#include "shell/services/updater/minisign.h"

namespace veltrano::shell {
namespace {

using nlohmann::json;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::size_t append_text(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

std::string replace_all(std::string text, const std::string& marker, const std::string& value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
  return text;
}

struct DownloadState {
  std::FILE* file;
  const Updater::Progress* progress;
  CURL* handle;
  bool started = false;
};

void announce_start(DownloadState& state) {
  if (state.started) return;
  state.started = true;
  curl_off_t length = -1;
  curl_easy_getinfo(state.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  json data = json::object();
  if (length >= 0) data["contentLength"] = length;
  (*state.progress)({{"event", "Started"}, {"data", data}});
}

std::size_t write_download(char* data, std::size_t size, std::size_t count, void* self) {
  auto* state = static_cast<DownloadState*>(self);
  std::size_t bytes = size * count;
  announce_start(*state);
  if (std::fwrite(data, 1, bytes, state->file) != bytes) return 0;
  (*state->progress)({{"event", "Progress"}, {"data", {{"chunkLength", bytes}}}});
  return bytes;
}

}  // namespace

Result<ReleaseManifest> parse_release_manifest(const std::string& text) {
  json raw = json::parse(text, nullptr, false);
  if (raw.is_discarded() || !raw.is_object()) return Error{"manifest", "the update feed's answer is not a JSON object"};
  ReleaseManifest release;
  release.raw = raw;
  for (const auto& [name, target] : {std::pair{"version", &release.version}, {"url", &release.url},
                                     {"signature", &release.signature}}) {
    if (!raw.contains(name) || !raw[name].is_string() || raw[name].get<std::string>().empty()) {
      return Error{"manifest", std::string("the update manifest has no valid `") + name + "`"};
    }
    *target = raw[name].get<std::string>();
  }
  std::string version = release.version;
  if (!version.empty() && version.front() == 'v') version.erase(0, 1);
  if (!context::parse_semver(version)) return Error{"manifest", "the update manifest's version is not a semantic version"};
  release.version = version;
  if (raw.contains("notes") && raw["notes"].is_string()) release.notes = raw["notes"];
  if (raw.contains("pub_date") && raw["pub_date"].is_string()) release.pub_date = raw["pub_date"];
  return release;
}

bool is_newer_version(const std::string& candidate, const std::string& current) {
  auto a = context::parse_semver(candidate);
  auto b = context::parse_semver(current);
  if (!a || !b) return false;
  if (std::tie(a->major, a->minor, a->patch) != std::tie(b->major, b->minor, b->patch)) {
    return std::tie(a->major, a->minor, a->patch) > std::tie(b->major, b->minor, b->patch);
  }
  // A release without a pre-release tag is newer than one with it.
  if (a->pre_release.empty() != b->pre_release.empty()) return a->pre_release.empty();
  return a->pre_release > b->pre_release;
}

std::string Updater::endpoint_url(const std::string& url_template) const {
  std::string url = replace_all(url_template, "{{target}}", settings_.target);
  url = replace_all(url, "{{arch}}", settings_.arch);
  return replace_all(url, "{{current_version}}", settings_.current_version);
}

Result<std::optional<ReleaseManifest>> Updater::check() const {
  if (settings_.endpoints.empty()) return Error{"config", "no update endpoint is configured"};
  ensure_curl_initialised();
  TrustStore trust(settings_.extra_ca_file);
  Error last{"feed", "the update feed could not be reached"};
  for (const std::string& url_template : settings_.endpoints) {
    std::string url = endpoint_url(url_template);
    CurlEasy handle(curl_easy_init());
    std::string body;
    char error_text[CURL_ERROR_SIZE] = {};
    trust.apply(handle.get());
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &append_text);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body);
    curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
    curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers);
    CURLcode code = curl_easy_perform(handle.get());
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
      last = Error{"feed", "the update feed could not be reached: " + std::string(error_text[0] ? error_text : curl_easy_strerror(code))};
      continue;
    }
    if (status == 204) return std::optional<ReleaseManifest>();
    if (status != 200) {
      last = Error{"feed", "the update feed answered with status " + std::to_string(status)};
      continue;
    }
    auto release = parse_release_manifest(body);
    if (!release) return release.error();
    if (!is_newer_version(release->version, settings_.current_version)) return std::optional<ReleaseManifest>();
    return std::optional<ReleaseManifest>(std::move(*release));
  }
  return last;
}

Result<std::filesystem::path> Updater::download(const ReleaseManifest& release, const Progress& progress) const {
  auto key = parse_minisign_key(settings_.public_key);
  if (!key) return key.error();
  auto signature = parse_minisign_signature(release.signature);
  if (!signature) return signature.error();

  std::error_code error;
  std::filesystem::create_directories(settings_.download_directory, error);
  std::filesystem::path file = settings_.download_directory / ("update-" + release.version + ".tar.gz");
  std::unique_ptr<std::FILE, FileCloser> output(std::fopen(file.c_str(), "wb"));
  if (!output) return Error{"io", "cannot write " + file.string()};

  ensure_curl_initialised();
  TrustStore trust(settings_.extra_ca_file);
  CurlEasy handle(curl_easy_init());
  char error_text[CURL_ERROR_SIZE] = {};
  DownloadState state{output.get(), &progress, handle.get()};
  trust.apply(handle.get());
  curl_easy_setopt(handle.get(), CURLOPT_URL, release.url.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &write_download);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &state);
  CURLcode code = curl_easy_perform(handle.get());
  bool flushed = std::fflush(output.get()) == 0;
  output.reset();
  if (code != CURLE_OK || !flushed) {
    std::filesystem::remove(file, error);
    return Error{"download", "the update download failed: " +
                                 std::string(error_text[0] ? error_text : curl_easy_strerror(code))};
  }
  announce_start(state);  // an empty body still starts and finishes
  progress({{"event", "Finished"}});

  if (auto verified = verify_minisign(file, *signature, *key); !verified) {
    std::filesystem::remove(file, error);
    return verified.error();
  }
  return file;
}

Status Updater::install(const std::filesystem::path& verified_archive) const {
  auto installed = install_bundle(verified_archive, settings_.install);
  std::error_code error;
  std::filesystem::remove(verified_archive, error);
  return installed;
}

}  // namespace veltrano::shell
