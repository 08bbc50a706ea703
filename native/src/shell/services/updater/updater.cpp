/*
 * Asks the configured feed addresses for a release newer than the running version, fetches its
 * archive over https while checking the signature, and hands the verified archive to the bundle
 * installer. The manifest from check() gives download() its address, version and signature, and
 * the path download() returns is what install() unpacks. An Updater holds only its settings, so
 * the caller keeps whatever must pass from one step to the next. During a transfer the libcurl
 * callbacks reach the calling method's local state through a pointer; to refuse, they record the
 * reason there and return a short count, and the method reads that reason once curl_easy_perform
 * has returned.
 */
#include "shell/services/updater/updater.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "context/app_config.h"
#include "shell/json_limits.h"
#include "shell/net/curl_setup.h"
#include "shell/services/updater/bundle_marker.h"
#include "shell/services/updater/installed_copy.h"
#include "shell/services/updater/minisign.h"
#include "shell/services/updater/trusted_comment.h"
#include "shell/services/updater/update_leftovers.h"

namespace veltrano::shell {
namespace {

using nlohmann::json;

// Closing the stream also gives up the lock that open_locked_download put on it, so the owning
// pointer decides how long the file counts as in use.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The feed's answer, up to its limit; past it nothing more is taken.
struct ManifestBody {
  std::string text;
  // Tells a refused oversize answer apart from a network failure, since libcurl reports both as a
  // failed transfer.
  bool over_limit = false;
};

// Takes a piece whole or not at all. With 1,048,000 bytes held, a piece of 576 reaches the limit
// of 1,048,576 exactly and is kept, while one of 577 is refused. Returning fewer bytes than were
// offered makes libcurl end the transfer with a write error.
std::size_t append_manifest(char* data, std::size_t size, std::size_t count, void* out) {
  auto* body = static_cast<ManifestBody*>(out);
  if (body->text.size() + size * count > MAX_MANIFEST_BYTES) {
    body->over_limit = true;
    return 0;
  }
  body->text.append(data, size * count);
  return size * count;
}

// The search resumes behind the inserted value, so a value that contains the marker is not
// expanded again and the loop ends. The marker must not be empty, as an empty one is found at
// every position.
std::string replace_all(std::string text, const std::string& marker, const std::string& value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
  return text;
}

// A URL libcurl cannot read is not an https address; libcurl that cannot be
// loaded is its own error.
Status check_https_address(const std::string& url) {
  const Error not_https{"manifest", "the update manifest's `url` is not an https address"};
  auto parsed = parse_curl_url(url);
  if (!parsed) return parsed.error().code == "invalid_url" ? not_https : parsed.error();
  context::UrlParts parts = url_parts(parsed->get());
  if (parts.scheme != "https" || parts.host.empty()) return not_https;
  return ok_status();
}

// Identifiers compare numerically when both are numbers, a number before
// letters, otherwise as ASCII text; a longer list wins when all before agree.
int compare_pre_release(const std::string& a, const std::string& b) {
  // Cuts at each dot and adds the rest after the last one, so "rc.10" gives "rc" and "10", and a
  // text without dots gives one identifier.
  auto split = [](const std::string& text) {
    std::vector<std::string> identifiers;
    std::size_t start = 0;
    for (std::size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1) {
      identifiers.push_back(text.substr(start, dot - start));
    }
    identifiers.push_back(text.substr(start));
    return identifiers;
  };
  auto numeric = [](const std::string& id) {
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  std::vector<std::string> left = split(a), right = split(b);
  // For "rc.10" against "rc.9" the first pair is equal; the second pair are both numbers, and two
  // digits beat one, so the result is 1. Plain text order would have put "10" before "9".
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
    bool left_number = numeric(left[i]), right_number = numeric(right[i]);
    if (left_number && right_number) {
      // No leading zeros, so the longer number is the larger.
      if (left[i].size() != right[i].size()) return left[i].size() < right[i].size() ? -1 : 1;
    } else if (left_number != right_number) {
      return left_number ? -1 : 1;
    }
    // Two numbers arrive here only with the same number of digits, where text order and numeric
    // order agree; two identifiers with letters arrive here directly.
    if (int order = left[i].compare(right[i]); order != 0) return order < 0 ? -1 : 1;
  }
  if (left.size() == right.size()) return 0;
  // All shared identifiers were equal, so "alpha" comes before "alpha.1".
  return left.size() < right.size() ? -1 : 1;
}

// Semantic Versioning precedence; build metadata plays no part.
int compare_precedence(const context::SemVer& a, const context::SemVer& b) {
  if (std::tie(a.major, a.minor, a.patch) != std::tie(b.major, b.minor, b.patch)) {
    return std::tie(a.major, a.minor, a.patch) < std::tie(b.major, b.minor, b.patch) ? -1 : 1;
  }
  // A release is newer than any of its pre-releases.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    // At least one side has no pre-release here: if both have none they are equal, otherwise the
    // side without one is the newer.
    if (a.pre_release.empty() == b.pre_release.empty()) return 0;
    return a.pre_release.empty() ? 1 : -1;
  }
  return compare_pre_release(a.pre_release, b.pre_release);
}

// The feed and the downloads speak https only, redirects included.
void https_only(CURL* handle) {
  libcurl().curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  libcurl().curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
}

// libcurl asks with every piece, and about once a second while nothing
// arrives, whether to go on.
int keep_going(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Any value but 0 makes libcurl abort the transfer, so curl_easy_perform returns an error and
  // the caller has to ask the token itself whether a stop was the cause.
  return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

// Only the token's address is stored, so the token must outlive the transfer. libcurl does not
// call the progress function unless CURLOPT_NOPROGRESS is switched off.
void stop_when_asked(CURL* handle, const std::stop_token& stop) {
  libcurl().curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &keep_going);
  libcurl().curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &stop);
  libcurl().curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

// The download's file: its name is built from the parsed version, whose
// characters are letters, digits, "." and "-", so it names a file in
// `directory` and nothing else, and from this process and a number of its
// own, so that two downloads never write one file.
Result<std::filesystem::path> download_file(const std::filesystem::path& directory, const std::string& version) {
  // Shared by all Updater objects of the process, and atomic because downloads may run on several
  // threads. Version "1.4.0" in process 4711 gives "update-1.4.0-4711-0.tar.gz" first and
  // "update-1.4.0-4711-1.tar.gz" next.
  static std::atomic<unsigned> next_number{0};
  auto parsed = context::parse_semver(version);
  if (!parsed) return Error{"manifest", "the update manifest's version is not a semantic version"};
  std::string name = DOWNLOAD_PREFIX + parsed->to_string() + "-" + std::to_string(getpid()) + "-" +
                     std::to_string(next_number++) + DOWNLOAD_SUFFIX;
  // A name holding a path separator would differ from its own last component, so it is refused
  // before it is joined to the directory.
  if (std::filesystem::path(name).filename() != name) return Error{"io", "no file name for the update " + version};
  return directory / name;
}

// One download in progress: the file, the verification over the same bytes
// and the limits, checked before each piece is written.
struct DownloadState {
  // The pointers are borrowed from download(), whose locals must stay alive until
  // curl_easy_perform returns.
  std::FILE* file;
  MinisignVerifier* verifier;
  const Updater::Progress* progress;
  CURL* handle;
  std::uint64_t limit_bytes;
  std::optional<std::uint64_t> announced_bytes;  // the final response's Content-Length
  // Counts only bytes that were both written to the file and given to the verifier.
  std::uint64_t received_bytes = 0;
  bool started = false;
  // Set by a callback just before it returns 0. download() reports it in place of libcurl's
  // general write error.
  std::optional<Error> refusal;
};

// Called with the first piece of the body, when the final response's headers are complete, and
// once more after the transfer for a body without bytes; the flag keeps it to one event. libcurl
// gives -1 for an unknown length, and "contentLength" is then left out.
void announce_start(DownloadState& state) {
  if (state.started) return;
  state.started = true;
  curl_off_t length = -1;
  libcurl().curl_easy_getinfo(state.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  json data = json::object();
  if (length >= 0) data["contentLength"] = length;
  (*state.progress)({{"event", "Started"}, {"data", data}});
}

Error over_limit(std::uint64_t limit_bytes) {
  return Error{"download_limit",
               "the update download is larger than the limit of " + std::to_string(limit_bytes) + " bytes"};
}

// Each response's header lines; a new status line starts a new response (a
// redirect, or an interim answer), whose length is announced afresh.
std::size_t read_download_header(char* data, std::size_t size, std::size_t count, void* self) {
  // Returning the full count lets libcurl go on; the two refusals below return 0, which ends the
  // transfer before any of that response's body is written. The limit applies to a redirect's own
  // length too, because its headers also pass through here.
  auto* state = static_cast<DownloadState*>(self);
  std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  if (line.rfind("HTTP/", 0) == 0) {
    state->announced_bytes.reset();
    return bytes;
  }
  constexpr std::string_view NAME = "content-length:";
  if (line.size() <= NAME.size()) return bytes;
  std::string head(line.substr(0, NAME.size()));
  // Header names are case-insensitive, and HTTP/2 sends them in lower case, so both spellings must
  // match.
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (head != NAME) return bytes;
  std::string_view value = line.substr(NAME.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  std::uint64_t length = 0;
  // The whole trimmed value must be a number that fits in 64 bits: " 1024\r\n" is read as 1024,
  // while an empty value, "-5", "12 34" or an overflowing number is refused.
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error != std::errc() || end != value.data() + value.size()) {
    state->refusal = Error{"download", "the update download announced no valid length"};
    return 0;
  }
  state->announced_bytes = length;
  if (length > state->limit_bytes) {
    state->refusal = over_limit(state->limit_bytes);
    return 0;
  }
  return bytes;
}

std::size_t write_download(char* data, std::size_t size, std::size_t count, void* self) {
  auto* state = static_cast<DownloadState*>(self);
  std::size_t bytes = size * count;
  // Both checks use the total including this piece, so an oversize piece never reaches the disk:
  // with 1000 bytes announced and 900 received, a piece of 200 would make 1100 and is refused. The
  // hard limit still matters when the server announces no length.
  std::uint64_t received = state->received_bytes + bytes;
  if (state->announced_bytes && received > *state->announced_bytes) {
    state->refusal = Error{"download", "the update download is longer than its announced " +
                                           std::to_string(*state->announced_bytes) + " bytes"};
    return 0;
  }
  if (received > state->limit_bytes) {
    state->refusal = over_limit(state->limit_bytes);
    return 0;
  }
  announce_start(*state);
  // A short write, as on a full disk, sets no refusal, so the caller reports libcurl's write
  // error.
  if (std::fwrite(data, 1, bytes, state->file) != bytes) return 0;
  // The verifier gets the same bytes in the same order as the file. No content decoding is
  // requested from libcurl, so these are also the bytes that Content-Length counts.
  state->verifier->update(reinterpret_cast<const unsigned char*>(data), bytes);
  state->received_bytes = received;
  (*state->progress)({{"event", "Progress"}, {"data", {{"chunkLength", bytes}}}});
  return bytes;
}

}  // namespace

// Requires version, url and signature as non-empty strings and treats notes and date as optional.
// The url is only checked for presence here; check() and download() test that it is https.
Result<ReleaseManifest> parse_release_manifest(const std::string& text) {
  auto parsed = parse_json_within_limits(text);
  if (!parsed && parsed.error().code == JSON_TOO_DEEP) {
    return Error{"manifest",
                 "the update feed's answer is nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels"};
  }
  if (!parsed || !parsed->is_object()) return Error{"manifest", "the update feed's answer is not a JSON object"};
  json raw = std::move(*parsed);
  ReleaseManifest release;
  release.raw = raw;
  for (const auto& [name, target] :
       {std::pair{"version", &release.version}, {"url", &release.url}, {"signature", &release.signature}}) {
    if (!raw.contains(name) || !raw[name].is_string() || raw[name].get<std::string>().empty()) {
      return Error{"manifest", std::string("the update manifest has no valid `") + name + "`"};
    }
    *target = raw[name].get<std::string>();
  }
  std::string version = release.version;
  // Drops a single leading "v", so "v1.4.0" becomes "1.4.0". `raw` keeps the feed's own spelling.
  if (!version.empty() && version.front() == 'v') version.erase(0, 1);
  if (version.size() > MAX_RELEASE_VERSION_BYTES || !context::parse_semver(version)) {
    return Error{"manifest", "the update manifest's version is not a semantic version"};
  }
  release.version = version;
  // A missing or wrongly typed optional field leaves the string empty rather than failing the
  // whole manifest.
  if (raw.contains("notes") && raw["notes"].is_string()) release.notes = raw["notes"];
  if (raw.contains("pub_date") && raw["pub_date"].is_string()) release.pub_date = raw["pub_date"];
  return release;
}

// If either version cannot be parsed the answer is false, so an unreadable version is never
// offered as an update. Versions that differ only in build metadata are not newer either.
bool is_newer_version(const std::string& candidate, const std::string& current) {
  auto a = context::parse_semver(candidate);
  auto b = context::parse_semver(current);
  return a && b && compare_precedence(*a, *b) > 0;
}

// With the defaults on a 64-bit x86 machine and version 1.2.0,
// "{{target}}/{{arch}}/{{current_version}}" becomes "linux/x86_64/1.2.0". A marker may occur
// several times or not at all.
std::string Updater::endpoint_url(const std::string& url_template) const {
  std::string url = replace_all(url_template, "{{target}}", settings_.target);
  url = replace_all(url, "{{arch}}", settings_.arch);
  return replace_all(url, "{{current_version}}", settings_.current_version);
}

// Tries the endpoints in order. An unreachable one, an oversize answer or an unexpected status
// moves on to the next, and the last such error is returned if none is left. The first 200 or 204
// settles the result: a malformed manifest or a release that is not newer ends the search.
Result<std::optional<ReleaseManifest>> Updater::check(const std::stop_token& stop) const {
  if (settings_.endpoints.empty()) return Error{"config", "no update endpoint is configured"};
  if (auto ready = ensure_curl_initialised(); !ready) return ready.error();
  TrustStore trust(settings_.extra_ca_file);
  Error last{"feed", "the update feed could not be reached"};
  for (const std::string& url_template : settings_.endpoints) {
    std::string url = endpoint_url(url_template);
    CurlEasy handle(libcurl().curl_easy_init());
    // Fresh for each endpoint, so neither text nor the limit flag of a failed answer carries over
    // to the next.
    ManifestBody body;
    char error_text[CURL_ERROR_SIZE] = {};
    trust.apply(handle.get());
    https_only(handle.get());
    stop_when_asked(handle.get(), stop);
    libcurl().curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    libcurl().curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 1L);
    libcurl().curl_easy_setopt(handle.get(), CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    libcurl().curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, error_text);
    libcurl().curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &append_manifest);
    libcurl().curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body);
    curl_slist* headers = libcurl().curl_slist_append(nullptr, "Accept: application/json");
    libcurl().curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers);
    CURLcode code = libcurl().curl_easy_perform(handle.get());
    // libcurl does not copy the header list, so it can be freed only after the transfer.
    libcurl().curl_slist_free_all(headers);
    long status = 0;
    libcurl().curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
    // Tested before `code`, because the refused piece also made the transfer fail and the general
    // message would hide the real reason.
    if (body.over_limit) {
      last = Error{"feed", "the update feed's answer is larger than the limit of " +
                               std::to_string(MAX_MANIFEST_BYTES) + " bytes"};
      continue;
    }
    // Must come before the `code` test: an aborted transfer looks like a failed endpoint, and the
    // loop would go on to the next one after a stop.
    if (stop.stop_requested()) return update_stopped();
    if (code != CURLE_OK) {
      last = Error{"feed", "the update feed could not be reached: " +
                               std::string(error_text[0] ? error_text : libcurl().curl_easy_strerror(code))};
      continue;
    }
    if (status == 204) return std::optional<ReleaseManifest>();
    if (status != 200) {
      last = Error{"feed", "the update feed answered with status " + std::to_string(status)};
      continue;
    }
    auto release = parse_release_manifest(body.text);
    if (!release) return release.error();
    if (!is_newer_version(release->version, settings_.current_version)) return std::optional<ReleaseManifest>();
    if (auto https = check_https_address(release->url); !https) return https.error();
    return std::optional<ReleaseManifest>(std::move(*release));
  }
  return last;
}

Result<std::filesystem::path> Updater::download(const ReleaseManifest& release, const Progress& progress,
                                                const std::stop_token& stop) const {
  // The key, the signature and its binding to the version are checked before the network or the
  // disk is touched, so a release that cannot pass costs no download.
  auto key = parse_minisign_key(settings_.public_key);
  if (!key) return key.error();
  auto signature = parse_minisign_signature(release.signature);
  if (!signature) return signature.error();
  auto verifier = MinisignVerifier::start(*signature, *key);
  if (!verifier) return verifier.error();
  // An older archive, validly signed, must not pass for the version offered.
  if (auto bound = check_signed_release(*signature, *key, release.version); !bound) return bound.error();
  if (auto ready = ensure_curl_initialised(); !ready) return ready.error();
  if (auto https = check_https_address(release.url); !https) return https.error();
  auto file = download_file(settings_.download_directory, release.version);
  if (!file) return file.error();

  std::error_code error;
  // The result is not examined, because a directory that is still missing makes the creation of
  // the file below fail.
  std::filesystem::create_directories(settings_.download_directory, error);
  // Created here, never opened where something else already is.
  auto opened = open_locked_download(*file);
  if (!opened) return opened.error();
  std::unique_ptr<std::FILE, FileCloser> output(*opened);

  TrustStore trust(settings_.extra_ca_file);
  CurlEasy handle(libcurl().curl_easy_init());
  char error_text[CURL_ERROR_SIZE] = {};
  // The fields follow the order in DownloadState; the ones not given here start empty or at zero.
  DownloadState state{output.get(), &*verifier, &progress, handle.get(), settings_.max_download_bytes};
  trust.apply(handle.get());
  https_only(handle.get());
  stop_when_asked(handle.get(), stop);
  libcurl().curl_easy_setopt(handle.get(), CURLOPT_URL, release.url.c_str());
  libcurl().curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 1L);
  libcurl().curl_easy_setopt(handle.get(), CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  // Turns statuses of 400 and above into a failed transfer, so a server's error page is not saved
  // as the archive.
  libcurl().curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 1L);
  libcurl().curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, error_text);
  libcurl().curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, &read_download_header);
  libcurl().curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, &state);
  libcurl().curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &write_download);
  libcurl().curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &state);
  CURLcode code = libcurl().curl_easy_perform(handle.get());
  // fwrite may only have filled the stream's buffer, so a disk error can first appear here and
  // must count as a failed download.
  bool flushed = std::fflush(output.get()) == 0;
  // Closes the file before it is removed or handed on. `state.file` must not be used after this.
  output.reset();
  // The most specific reason wins: a callback's refusal, then a requested stop, then libcurl's own
  // text. Each of them leaves no file behind.
  if (code != CURLE_OK || !flushed || state.refusal) {
    std::filesystem::remove(*file, error);
    if (state.refusal) return *state.refusal;
    if (stop.stop_requested()) return update_stopped();
    return Error{"download", "the update download failed: " +
                                 std::string(error_text[0] ? error_text : libcurl().curl_easy_strerror(code))};
  }
  announce_start(state);  // an empty body still starts and finishes
  // Means only that all bytes have arrived. The signature is judged below, so a listener must wait
  // for the returned result before relying on the archive.
  progress({{"event", "Finished"}});

  // The signature can be judged only after the last byte, when the file is already complete on
  // disk; a mismatch therefore has to delete it.
  if (auto verified = verifier->finish(); !verified) {
    std::filesystem::remove(*file, error);
    return verified.error();
  }
  return *file;
}

Result<std::filesystem::path> Updater::install(const std::filesystem::path& verified_archive, const InstallLock& held,
                                               const FolderRule& rule, const std::stop_token& stop) const {
  auto installed = install_bundle(verified_archive, settings_.install, held, settings_.archive_limits, rule, stop);
  std::error_code error;
  // Comes before the result is looked at, so a failed installation removes the archive too and a
  // retry needs a new download.
  std::filesystem::remove(verified_archive, error);
  if (!installed) return installed.error();
  const std::filesystem::path& folder = settings_.install.directory;
  // The new bundle is already in place here, so an error from this step does not mean that the old
  // version is still installed.
  if (auto refreshed = refresh_installed_copy(folder); !refreshed) return refreshed.error();
  // Read from the folder after the swap, so the new release's own marker names the program;
  // without a readable marker the configured executable name is used.
  auto marker = read_bundle_marker(folder);
  return folder / (marker ? marker->program : std::filesystem::path(settings_.install.executable_name));
}

}  // namespace veltrano::shell
