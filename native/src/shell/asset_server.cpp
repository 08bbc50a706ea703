/*
 * Answers page requests from the asset table: a path becomes a list of keys, the first key present
 * supplies the body, and the content type comes from its bytes or its name. AssetServer does this
 * on its own workers and passes the answer to a callback there. It also decodes the start page
 * ahead of time and keeps it under a mutex until one caller takes it. A count of unfinished
 * requests tells when a burst is over and freed memory can go back to the system.
 */
#include "shell/asset_server.h"

#include <cctype>
#include <cstring>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace veltrano::shell {
namespace {

// A page load decodes a burst of assets on the workers; the decoder's
// working memory is freed inside their malloc arenas, which keep the pages.
// Once the burst is over they go back to the system.
void return_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

constexpr std::string_view START_PAGE = "index.html";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

using Bytes = std::span<const unsigned char>;

bool starts_with_bytes(Bytes bytes, std::string_view prefix) {
  // The size is tested first so that memcmp never reads past a short body.
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool starts_with_text_ci(Bytes bytes, std::string_view prefix) {
  std::size_t at = 0;
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  // The loop stops at the end at the latest, so this subtraction cannot wrap, even for a body of
  // nothing but white space.
  if (bytes.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(bytes[at + i]) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

std::string_view extension_of(std::string_view key) {
  auto slash = key.rfind('/');
  auto dot = key.rfind('.');
  // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension, while
  // "/js/app.min.js" gives "js".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return key.substr(dot + 1);
}

std::string type_from_extension(std::string_view extension) {
  struct Mapping {
    std::string_view extension;
    const char* type;
  };
  static constexpr Mapping MAPPINGS[] = {
      {"html", "text/html"},       {"htm", "text/html"},         {"js", "text/javascript"},
      {"mjs", "text/javascript"},  {"css", "text/css"},          {"json", "application/json"},
      {"map", "application/json"}, {"txt", "text/plain"},        {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},     {"png", "image/png"},         {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},      {"gif", "image/gif"},         {"webp", "image/webp"},
      {"woff2", "font/woff2"},     {"woff", "font/woff"},        {"ttf", "font/ttf"},
      {"otf", "font/otf"},         {"wasm", "application/wasm"}, {"xml", "application/xml"},
  };
  for (const auto& mapping : MAPPINGS) {
    if (mapping.extension == extension) return mapping.type;
  }
  return "application/octet-stream";
}

std::optional<std::string> type_from_bytes(Bytes bytes) {
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with_bytes(bytes, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with_bytes(bytes, "GIF87a") || starts_with_bytes(bytes, "GIF89a")) return "image/gif";
  // RIFF is a container shared with other formats such as WAV. Bytes 4 to 7 hold a length, so the
  // format's own tag is looked for at byte 8, which takes 12 bytes in all.
  if (bytes.size() >= 12 && starts_with_bytes(bytes, "RIFF") && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0) {
    return "image/webp";
  }
  if (starts_with_bytes(bytes, "wOF2")) return "font/woff2";
  if (starts_with_bytes(bytes, "wOFF")) return "font/woff";
  // The length is given because a view made from the bare literal would end at its first zero
  // byte; here that leaves an empty prefix, which matches every body.
  if (starts_with_bytes(bytes, std::string_view("\x00\x01\x00\x00", 4)) || starts_with_bytes(bytes, "true")) {
    return "font/ttf";
  }
  if (starts_with_bytes(bytes, "OTTO")) return "font/otf";
  if (starts_with_bytes(bytes, std::string_view("\x00\x00\x01\x00", 4))) return "image/x-icon";
  if (starts_with_bytes(bytes, "%PDF-")) return "application/pdf";
  // The literal is split because a hex escape takes every hex digit after it: joined up, the "a"
  // of "asm" would become part of the escape.
  if (starts_with_bytes(bytes, std::string_view("\x00"
                                                "asm",
                                                4)))
    return "application/wasm";
  if (starts_with_text_ci(bytes, "<!doctype html") || starts_with_text_ci(bytes, "<html")) return "text/html";
  return std::nullopt;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied as it stands. "%2F" gives
    // 2 * 16 + 15 = 47, the slash.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// For "/docs/?v=2" the query and the last slash go, leaving "/docs", "/docs.html",
// "/docs/index.html" and finally "/index.html". An empty path or "/" starts with "/index.html"
// itself.
std::vector<std::string> candidate_keys(std::string_view request_path) {
  // The cut comes before decoding, so an escaped "%3F" stays part of the name and does not start a
  // query.
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  if (decoded.empty()) decoded = START_PAGE;
  std::string key = "/" + decoded;
  return {key, key + ".html", key + "/index.html", "/" + std::string(START_PAGE)};
}

std::string content_type_for(std::string_view key, std::span<const unsigned char> bytes) {
  std::string_view extension = extension_of(key);
  // The name decides for SVG before the bytes are looked at; type_from_bytes has no signature for
  // it.
  if (extension == "svg") return "image/svg+xml";
  if (auto sniffed = type_from_bytes(bytes)) return *sniffed;
  return type_from_extension(extension);
}

std::optional<AssetResponse> serve_asset(const context::AssetTable& assets, std::string_view request_path) {
  std::vector<std::string> keys = candidate_keys(request_path);
  // An unknown path such as "/settings/profile" misses the first three keys and gets the start
  // page, marked as a fallback.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto body = assets.get(keys[i]);
    if (!body) continue;
    // The host writes nothing but start-up failures, so the fallback is only
    // reported to the caller.
    bool fallback = i == keys.size() - 1 && keys[0] != keys[i];
    // Must come before the return below, which moves the body out.
    std::string type = content_type_for(keys[i], body->bytes());
    return AssetResponse{keys[i], std::move(type), std::move(*body), fallback};
  }
  return std::nullopt;
}

AssetServer::AssetServer(const context::AssetTable& assets, std::size_t workers) : assets_(assets), workers_(workers) {
  // The job may start before the constructor returns. It can already use the other members,
  // because workers_ is declared last and so initialised last.
  workers_.submit([this] {
    std::optional<AssetResponse> decoded;
    try {
      decoded = serve_asset(assets_, "/");
    } catch (const std::bad_alloc&) {
    }
    // The lock is taken only after decoding, so take_start_document never waits for a decode. If
    // memory ran out, an empty value is stored and the request has to go through serve.
    std::lock_guard lock(start_document_mutex_);
    start_document_ = std::move(decoded);
  });
}

std::optional<AssetResponse> AssetServer::take_start_document(std::string_view request_path) {
  // Comparing the first key, not the raw path, lets "/", "/index.html" and "/?x=1" all count as
  // the start page.
  if (candidate_keys(request_path).front() != "/" + std::string(START_PAGE)) return std::nullopt;
  std::lock_guard lock(start_document_mutex_);
  std::optional<AssetResponse> taken = std::move(start_document_);
  // Moving from an optional leaves it engaged with a moved-from value; the reset is what makes
  // later calls get nothing.
  start_document_.reset();
  return taken;
}

void AssetServer::serve(std::string request_path, Done done) {
  // Counted when queued, not when begun, so the count cannot reach zero while requests still wait
  // for a worker.
  in_flight_.fetch_add(1);
  workers_.submit([this, path = std::move(request_path), done = std::move(done)] {
    // Decoding reports a lack of memory as a stream that does not decode; the
    // rest of the answer (the keys, the type) throws. Either way the request
    // gets an answer: left without one, the page would wait for ever.
    std::optional<AssetResponse> response;
    try {
      response = serve_asset(assets_, path);
    } catch (const std::bad_alloc&) {
    }
    done(std::move(response));
    // fetch_sub returns the value before the subtraction, so 1 means that this was the last
    // request. It runs after done, which has by then been handed the response.
    if (in_flight_.fetch_sub(1) == 1) return_free_memory();
  });
}

}  // namespace veltrano::shell
