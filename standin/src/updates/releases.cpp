/*
 * Turns a folder of archives into release records and picks the one to offer. A scan keeps an
 * archive only if its name matches, its version parses and its signature file can be read;
 * selection then filters by target and compares versions. No result is kept between calls, so each
 * scan reads the folder again.
 */
#include "updates/releases.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "util/time.h"

namespace standin {
namespace fs = std::filesystem;

// Accepts a leading v and drops build metadata: v1.2.3-rc.1+b5 gives 1, 2, 3 and the tag rc.1.
std::optional<SemVer> parse_semver(const std::string& text) {
  static const std::regex pattern(R"(^v?(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) return std::nullopt;
  try {
    // std::stol throws on digits too large for a long; the catch turns that into an empty result.
    return SemVer{std::stol(m[1]), std::stol(m[2]), std::stol(m[3]), m[4]};
  } catch (...) {
    return std::nullopt;
  }
}

int compare_semver(const SemVer& a, const SemVer& b) {
  auto sign = [](long x, long y) { return x < y ? -1 : (x > y ? 1 : 0); };
  if (int c = sign(a.major, b.major)) return c;
  if (int c = sign(a.minor, b.minor)) return c;
  if (int c = sign(a.patch, b.patch)) return c;
  if (a.pre == b.pre) return 0;
  // Equal tags are already ruled out, so at most one is empty: 1.2.0 ranks above 1.2.0-rc1.
  if (a.pre.empty()) return 1;
  if (b.pre.empty()) return -1;
  return a.pre < b.pre ? -1 : 1;
}

namespace {

std::optional<std::string> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

std::vector<Release> scan_releases(const std::string& dir) {
  // The pre-release part takes no hyphen, so 1.2.0-rc1-linux-x86_64 splits into version 1.2.0-rc1,
  // target linux and architecture x86_64.
  static const std::regex name(
      R"(^veltrano-(\d+\.\d+\.\d+(?:-[0-9A-Za-z.]+)?)(?:-([A-Za-z0-9_]+)-([A-Za-z0-9_]+))?\.tar\.gz$)");
  std::vector<Release> out;
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return out;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string file = entry.path().filename().string();
    std::smatch m;
    if (!entry.is_regular_file(ec) || !std::regex_match(file, m, name)) continue;
    auto semver = parse_semver(m[1]);
    auto signature = read_file(entry.path().string() + ".minisig");
    if (!semver || !signature) continue;
    Release r;
    r.version = m[1];
    r.semver = *semver;
    r.target = m[2];
    r.arch = m[3];
    r.file = file;
    r.signature = *signature;
    r.notes = read_file(entry.path().string() + ".notes").value_or("Veltrano " + r.version);
    while (!r.notes.empty() && std::isspace((unsigned char)r.notes.back())) r.notes.pop_back();
    auto mtime = fs::last_write_time(entry.path(), ec);
    // The file clock's epoch is unspecified, so convert to system time before counting seconds.
    auto secs =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(mtime).time_since_epoch());
    r.pub_date = format_rfc3339(secs.count());
    r.entry = read_file(entry.path().string() + ".json").value_or("");
    out.push_back(std::move(r));
  }
  return out;
}

std::optional<Release> newest_release(const std::vector<Release>& releases, const SemVer& current,
                                      const std::string& target, const std::string& arch) {
  std::optional<Release> best;
  for (const auto& r : releases) {
    if (!r.target.empty() && (r.target != target || r.arch != arch)) continue;
    if (compare_semver(r.semver, current) <= 0) continue;
    // Strictly greater, so among equal versions the earliest in the list stays.
    if (!best || compare_semver(r.semver, best->semver) > 0) best = r;
  }
  return best;
}

}  // namespace standin
