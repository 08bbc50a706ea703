/*
 * Serves an update feed: a manifest that offers a newer release for a target and architecture, and
 * the download of the archive it points to. Both scan the updates directory anew on each request,
 * so changes there show up without a restart. The app's feed mode can deliberately distort the
 * answers: malformed, bad-signature and missing-version alter the manifest, truncated and drip
 * alter the download. In other modes the release is served as found.
 */
#include "updates/feed_http.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "http/exchange.h"
#include "updates/releases.h"
#include "util/encoding.h"

namespace standin {
namespace {

// A signature that still decodes but no longer matches: one character of the signature line
// changed.
std::string spoil_signature(std::string minisig) {
  size_t line = minisig.find('\n');
  // line + 10 is the tenth character of the second line. Text too short to have one gets an extra
  // character instead, so the result differs from the input in every case.
  if (line == std::string::npos || line + 10 >= minisig.size()) return minisig + "x";
  char& c = minisig[line + 10];
  // Both letters belong to the base64 alphabet, so the line still decodes, and the swap always
  // changes something.
  c = c == 'A' ? 'B' : 'A';
  return minisig;
}

void manifest(App& app, const httplib::Request& req, httplib::Response& res) {
  std::map<std::string, std::string> q;
  // A repeated parameter keeps its last value. Reading an absent one through q[] gives an empty
  // string, so the checks below treat missing and empty alike.
  for (const auto& [k, v] : query_params(req)) q[k] = v;
  if (q["appname"] != "veltrano") return send_json(res, 404, Json{{"error", "Unknown application"}});
  if (q["target"].empty() || q["arch"].empty())
    return send_json(res, 400, Json{{"error", "target and arch are required"}});
  auto current = parse_semver(q["current_version"]);
  if (!current) return send_json(res, 400, Json{{"error", "current_version is not a semantic version"}});

  auto release = newest_release(scan_releases(app.config.updates_dir), *current, q["target"], q["arch"]);
  // 204 tells the client that there is nothing newer for its version, target and architecture.
  if (!release) {
    res.status = 204;
    return;
  }
  // Copied once, so a change of mode during the request cannot mix two behaviours in one answer.
  FeedSettings mode = app.feed_mode.get();
  if (mode.mode == "malformed")
    return send_text(res, 200, "{\"version\": \"" + release->version + "\", \"notes\": ", "application/json");
  std::string base = app.config.update_download_base.empty() ? app.updates_url : app.config.update_download_base;
  bool spoilt = mode.mode == "bad-signature" || mode.mode == "missing-version";
  // A release with its own manifest entry has it sent verbatim; it is parsed and rebuilt only when
  // the mode has to alter a field.
  if (!release->entry.empty() && !spoilt) return send_text(res, 200, release->entry, "application/json");
  Json body = Json::object();
  if (!release->entry.empty()) {
    // With exceptions off, a failed parse gives a discarded value, which is not an object either,
    // so one test covers both cases.
    body = Json::parse(release->entry, nullptr, false);
    if (!body.is_object()) return send_json(res, 500, Json{{"error", "the release's manifest entry is not JSON"}});
  } else {
    body["version"] = release->version;
    body["notes"] = release->notes;
    body["pub_date"] = release->pub_date;
    body["url"] = base + "/download/" + percent_encode(release->file);
    body["signature"] = base64_encode(release->signature);
  }
  if (mode.mode == "missing-version") body.erase("version");
  // Always derived from the release's signature, replacing whatever the entry itself carried.
  if (mode.mode == "bad-signature") body["signature"] = base64_encode(spoil_signature(release->signature));
  send_json(res, 200, body);
}

void download(App& app, const std::string& file, httplib::Response& res) {
  bool listed = false;
  // The name must equal that of a scanned release; another file lying in the same directory is
  // answered with 404.
  for (const auto& r : scan_releases(app.config.updates_dir)) listed = listed || r.file == file;
  if (!listed) return send_json(res, 404, Json{{"error", "Not found"}});
  std::ifstream in(app.config.updates_dir + "/" + file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  // httplib calls the provider after this function has returned, so the lambda shares ownership of
  // the bytes.
  auto bytes = std::make_shared<std::string>(buffer.str());
  FeedSettings mode = app.feed_mode.get();
  size_t total = bytes->size();

  res.status = 200;
  if (mode.mode != "drip" && mode.mode != "truncated") {
    res.set_content(*bytes, "application/gzip");
    return;
  }
  // Content-Length announces the whole archive in both modes; truncated stops early and drops
  // the connection, drip sends it all in small, spaced steps.
  size_t stop_at = mode.mode == "truncated" ? size_t(double(total) * mode.truncate_ratio) : total;
  res.set_content_provider(total, "application/gzip",
                           [bytes, stop_at, mode](size_t offset, size_t length, httplib::DataSink& sink) {
                             // Returning false makes httplib abandon the response. In drip mode
                             // stop_at equals total, so sending is complete before this applies.
                             if (offset >= stop_at) return false;
                             // length is what remains to be sent, so the last drip step may be
                             // shorter: 250 bytes in steps of 100 go out as 100, 100 and 50.
                             size_t step = mode.mode == "drip" ? std::min<size_t>(length, size_t(mode.drip_bytes))
                                                               : std::min(length, stop_at - offset);
                             // The first piece goes out at once; the pause comes before each later
                             // one and holds the serving thread meanwhile.
                             if (mode.mode == "drip" && offset > 0)
                               std::this_thread::sleep_for(std::chrono::milliseconds(mode.drip_interval_ms));
                             return sink.write(bytes->data() + offset, step);
                           });
}

}  // namespace

void handle_update_feed(App& app, const httplib::Request& req, httplib::Response& res) {
  // The name segment in the path only has to be well formed; manifest goes by the appname
  // parameter.
  static const std::regex feed_path(R"(^/api/[A-Za-z0-9_.-]+/updates/?$)");
  if (req.method != "GET" && req.method != "HEAD") return send_json(res, 405, Json{{"error", "Method not allowed"}});
  if (std::regex_match(req.path, feed_path)) return manifest(app, req, res);
  if (req.path.rfind("/download/", 0) == 0) {
    std::string file = req.path.substr(10);
    // The name is later joined to the updates directory, so one that could lead elsewhere is
    // turned away before any lookup.
    if (file.find('/') != std::string::npos || file.find("..") != std::string::npos)
      return send_json(res, 404, Json{{"error", "Not found"}});
    return download(app, file, res);
  }
  send_json(res, 404, Json{{"error", "Not found"}});
}

}  // namespace standin
