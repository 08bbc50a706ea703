/*
 * Checks how request paths become assets, how content types are chosen, and how the server behaves
 * with its threads. The first tests call the lookup functions directly on a fixture table. The
 * later ones run a real server and wait on promises set by its callbacks, with a time limit so
 * that a stuck server fails the test instead of hanging it.
 */
#include "shell/asset_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "shell/task_pool.h"

namespace veltrano::context {
const AssetTableData* fixture_asset_table();
}

namespace {

using veltrano::context::AssetTable;
using veltrano::shell::AssetResponse;
using veltrano::shell::AssetServer;
using veltrano::shell::candidate_keys;
using veltrano::shell::content_type_for;
using veltrano::shell::serve_asset;
using veltrano::shell::TaskPool;

// One request path, the key of the asset that must answer it, and whether that answer is the start
// page standing in for something not found.
struct ServeCase {
  const char* request;
  const char* key;
  bool fell_back;
};

// "/dashboard" is answered by its third candidate, after "/dashboard" and "/dashboard.html" are
// not found. A query string plays no part in the lookup, and "%21" matches a key with "!". Asking
// for "/" or "" gives the start page without counting as a fallback, while the malformed escape
// "/%zz" does count as one.
TEST(AssetServer, ResolvesRequestPathsInOrder) {
  AssetTable table(veltrano::context::fixture_asset_table());
  const ServeCase cases[] = {
      {"/", "/index.html", false},
      {"", "/index.html", false},
      {"/dashboard/", "/dashboard/index.html", false},
      {"/dashboard", "/dashboard/index.html", false},
      {"/dashboard/?_rsc=abc", "/dashboard/index.html", false},
      {"/dashboard/index.txt", "/dashboard/index.txt", false},
      {"/dashboard/__next.!KGFwcCk.txt", "/dashboard/__next.!KGFwcCk.txt", false},
      {"/dashboard/__next.%21KGFwcCk.txt", "/dashboard/__next.!KGFwcCk.txt", false},
      {"/with%20space.txt", "/with space.txt", false},
      {"/logo", "/index.html", true},  // no "/logo.html": the start page answers
      {"/settings/", "/index.html", true},
      {"/%zz", "/index.html", true},
      {"/../etc/passwd", "/index.html", true},
  };
  for (const auto& c : cases) {
    auto response = serve_asset(table, c.request);
    ASSERT_TRUE(response) << c.request;
    EXPECT_EQ(response->key, c.key) << c.request;
    EXPECT_EQ(response->fell_back_to_start_page, c.fell_back) << c.request;
  }
}

TEST(AssetServer, TriesPathThenHtmlThenIndexThenStartPage) {
  EXPECT_EQ(candidate_keys("/a/b/"), (std::vector<std::string>{"/a/b", "/a/b.html", "/a/b/index.html", "/index.html"}));
  // Only one trailing slash goes.
  EXPECT_EQ(candidate_keys("/a//").front(), "/a/");
}

TEST(AssetServer, ContentTypesFromLeadingBytesElseTheName) {
  const std::vector<unsigned char> html = {'<', '!', 'D', 'O', 'C', 'T', 'Y', 'P', 'E', ' ', 'h', 't', 'm', 'l', '>'};
  const std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0};
  const std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
  const std::vector<unsigned char> woff2 = {'w', 'O', 'F', '2', 0};
  const std::vector<unsigned char> ttf = {0, 1, 0, 0, 0, 0x10};
  const std::vector<unsigned char> ico = {0, 0, 1, 0, 3, 0};
  const std::vector<unsigned char> payload = {'1', ':', '"', '$', 'S', 'r', 'e', 'a', 'c', 't', '"'};
  const std::vector<unsigned char> svg_text = {'<', 's', 'v', 'g', '>'};
  const std::vector<unsigned char> script = {'(', ')', ';'};
  const std::vector<unsigned char> html_in_txt = {'<', 'h', 't', 'm', 'l', '>'};
  // Recognised leading bytes win over the name: PNG bytes in "/image.bin" are image/png, and HTML
  // in "/page.txt" is text/html. The script bytes match no signature, so the same three bytes get
  // a different type for .js, .css and .json. For "/a.js.map" the last extension decides, and an
  // unknown or absent one gives application/octet-stream.
  const std::tuple<const char*, std::vector<unsigned char>, const char*> cases[] = {
      {"/index.html", html, "text/html"},
      {"/icon.png", png, "image/png"},
      {"/image.bin", png, "image/png"},
      {"/earth.jpg", jpeg, "image/jpeg"},
      {"/_next/static/media/a.woff2", woff2, "font/woff2"},
      {"/fonts/A.ttf", ttf, "font/ttf"},
      {"/favicon.ico", ico, "image/x-icon"},
      {"/index.txt", payload, "text/plain"},
      {"/dashboard/__next.!KGFwcCk.txt", payload, "text/plain"},
      {"/logo.svg", svg_text, "image/svg+xml"},
      {"/chunk.js", script, "text/javascript"},
      {"/style.css", script, "text/css"},
      {"/_clientMiddlewareManifest.json", script, "application/json"},
      {"/a.js.map", script, "application/json"},
      {"/unknown.zzz", script, "application/octet-stream"},
      {"/noext", script, "application/octet-stream"},
      {"/page.txt", html_in_txt, "text/html"},
  };
  for (const auto& [key, bytes, expected] : cases) EXPECT_EQ(content_type_for(key, bytes), expected) << key;
}

// Four slow service commands occupy every worker of the services' pool; a
// page load must still get its files.
TEST(AssetServer, ServesWhileEveryServiceWorkerIsBusy) {
  std::promise<void> release;
  // Shared so that each blocked task can hold its own copy and one set_value() frees them all.
  std::shared_future<void> released = release.get_future().share();
  TaskPool services;
  // As many blocking tasks as the pool may have workers, so no worker is left over for another
  // task.
  for (std::size_t i = 0; i < TaskPool::DEFAULT_WORKERS; ++i) services.submit([released] { released.wait(); });

  AssetTable table(veltrano::context::fixture_asset_table());
  AssetServer server(table);
  std::promise<std::string> served;
  // No response is turned into an empty key, which then fails the comparison below.
  server.serve("/dashboard/",
               [&served](std::optional<AssetResponse> response) { served.set_value(response ? response->key : ""); });
  // The answer may already be there; a promise keeps its value for a future taken later.
  std::future<std::string> answer = served.get_future();
  bool answered = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Must come before the assertion: a failed ASSERT leaves the function, and the pool's destructor
  // would then join workers that still wait for this release.
  release.set_value();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answer.get(), "/dashboard/index.html");
}

// The window's first document comes from memory, decoded ahead: the same
// answer a decode gives, for the start page's address only, and only once.
TEST(AssetServer, HandsTheStartDocumentDecodedAheadOnceAndOnlyForItsAddress) {
  AssetTable table(veltrano::context::fixture_asset_table());
  AssetServer server(table, 1);
  // One worker takes its tasks in turn: once this is answered, the start
  // document has been decoded.
  std::promise<void> served;
  server.serve("/dashboard/", [&served](std::optional<AssetResponse>) { served.set_value(); });
  ASSERT_EQ(served.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

  // Asking for other addresses must not use up the stored document, since the call for the start
  // page below still expects it.
  EXPECT_FALSE(server.take_start_document("/dashboard/"));
  EXPECT_FALSE(server.take_start_document("/404.html"));
  // The query string does not stop this from being the start page's address.
  auto ahead = server.take_start_document("/?_rsc=1");
  ASSERT_TRUE(ahead);
  // A separate decode of the same page is the reference for the key, type and bytes handed out
  // ahead.
  auto decoded = serve_asset(table, "/");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(ahead->key, decoded->key);
  EXPECT_EQ(ahead->content_type, decoded->content_type);
  EXPECT_FALSE(ahead->fell_back_to_start_page);
  EXPECT_TRUE(std::ranges::equal(ahead->body.bytes(), decoded->body.bytes()));
  EXPECT_FALSE(server.take_start_document("/")) << "a reload decodes anew";
}

}  // namespace
