// The capability tables as the build resolved them, and the bridge's access
// check over them.
#include <gtest/gtest.h>

#include <set>

#include "context/glob.h"
#include "context/url_pattern.h"
#include "shell/app_builder.h"
#include "test_runtime.h"

namespace veltrano {
namespace {

using context::AccessTables;

// Lists the granted commands by hand, apart from the tables under test, and joins them into keys
// such as "plugin:app|version". A command granted or withdrawn in the capability has to be changed
// here as well.
std::set<std::string> expected_keys() {
  const std::vector<std::pair<std::string, std::vector<std::string>>> granted = {
      {"app",
       {"version", "name", "identifier", "bundle_type", "register_listener", "remove_listener", "shell_version"}},
      {"event", {"listen", "unlisten", "emit", "emit_to"}},
      {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"menu",
       {"new",
        "append",
        "prepend",
        "insert",
        "remove",
        "remove_at",
        "items",
        "get",
        "popup",
        "create_default",
        "set_as_app_menu",
        "set_as_window_menu",
        "text",
        "set_text",
        "is_enabled",
        "set_enabled",
        "set_accelerator",
        "set_as_windows_menu_for_nsapp",
        "set_as_help_menu_for_nsapp",
        "is_checked",
        "set_checked",
        "set_icon"}},
      {"path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
      {"resources", {"close"}},
      {"tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
        "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
      {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
      {"window",
       {"get_all_windows",
        "scale_factor",
        "inner_position",
        "outer_position",
        "inner_size",
        "outer_size",
        "is_fullscreen",
        "is_minimized",
        "is_maximized",
        "is_focused",
        "is_decorated",
        "is_resizable",
        "is_maximizable",
        "is_minimizable",
        "is_closable",
        "is_visible",
        "is_enabled",
        "title",
        "current_monitor",
        "primary_monitor",
        "monitor_from_point",
        "available_monitors",
        "cursor_position",
        "theme",
        "is_always_on_top",
        "internal_toggle_maximize",
        "close",
        "minimize",
        "maximize",
        "toggle_maximize",
        "set_fullscreen",
        "start_dragging"}},
      {"http", {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"}},
      {"process", {"exit", "restart"}},
      {"shell", {"open"}},
      {"store",
       {"load", "get_store", "set", "get", "has", "delete", "clear", "reset", "keys", "values", "entries", "length",
        "reload", "save"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
  };
  std::set<std::string> keys;
  for (const auto& [service, commands] : granted) {
    for (const auto& command : commands) keys.insert("plugin:" + service + "|" + command);
  }
  return keys;
}

// Compares the resolved grants with the hand-written list in both directions, so an extra command
// fails the test just as a lost one does.
TEST(CapabilityTables, HoldExactlyTheGrantedCommandsEachOnceLocalForMain) {
  const auto app = context::build_app_context(context::AssetTable(context::embedded_asset_table()));
  const AccessTables& tables = app.access.tables();
  std::set<std::string> keys;
  for (const auto& [key, entries] : tables.allowed) {
    keys.insert(key);
    // A second entry would mean that the command was granted twice, perhaps for other windows. The
    // checks on front() speak for the whole key only because there is exactly one.
    ASSERT_EQ(entries.size(), 1u) << key;
    const auto& entry = entries.front();
    EXPECT_TRUE(entry.context.local) << key;
    EXPECT_EQ(entry.window_patterns, std::vector<std::string>{"main"}) << key;
    EXPECT_TRUE(entry.webview_patterns.empty()) << key;
    // Only the http commands carry a scope, since they are the ones limited to certain URLs. rfind
    // with position 0 is a prefix test: it finds the text at the start of the key or not at all.
    EXPECT_EQ(entry.scope_id.has_value(), key.rfind("plugin:http|", 0) == 0) << key;
  }
  // The number is the sum of the lists in expected_keys and has to be changed together with them.
  EXPECT_EQ(keys.size(), 120u);
  EXPECT_EQ(keys, expected_keys());
  // With no denied entries and no global scopes, a command is refused because it has no matching
  // grant, and URL limits come from the command scopes alone.
  EXPECT_TRUE(tables.denied.empty());
  EXPECT_TRUE(tables.global_scopes.empty());
  // While this is false, the application's own commands are not looked up in the tables. The
  // is_desktop calls from other origins further down rely on that.
  EXPECT_FALSE(tables.app_commands_checked);

  // Scope ids start at 1 and follow this order, so id 1 belongs to fetch and id 5 to
  // fetch_cancel_body. The array is indexed with id - 1.
  const char* http_order[] = {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"};
  ASSERT_EQ(tables.command_scopes.size(), 5u);
  for (std::uint64_t id = 1; id <= 5; ++id) {
    EXPECT_EQ(tables.allowed.at(std::string("plugin:http|") + http_order[id - 1]).front().scope_id, id);
    // Each http command has its own copy of the scope, so all five are checked for the same three
    // URLs in the same order. A URL added for one command only would show up here.
    const auto& scope = tables.command_scopes.at(id);
    ASSERT_EQ(scope.allow.size(), 3u);
    EXPECT_EQ(scope.allow[0], nlohmann::json({{"url", "http://127.0.0.1:18321/*"}}));
    EXPECT_EQ(scope.allow[1], nlohmann::json({{"url", "https://127.0.0.1:18331/*"}}));
    EXPECT_EQ(scope.allow[2], nlohmann::json({{"url", "https://127.0.0.1:18330/*"}}));
    EXPECT_TRUE(scope.deny.empty());
  }
}

// A manifest describes what a service offers, not what is granted: dialog, fs and opener have one
// although none of their commands is allowed. The columns count the single permissions, the
// entries of the default set and the named sets.
TEST(CapabilityTables, CarryEveryServicesManifest) {
  struct Row {
    const char* key;
    std::size_t permissions, defaults, sets;
  };
  const Row rows[] = {{"core", 0, 9, 0},           {"core:app", 28, 7, 0},   {"core:event", 8, 4, 0},
                      {"core:image", 10, 5, 0},    {"core:menu", 44, 22, 0}, {"core:path", 16, 8, 0},
                      {"core:resources", 2, 1, 0}, {"core:tray", 22, 11, 0}, {"core:webview", 36, 4, 0},
                      {"core:window", 152, 26, 0}, {"dialog", 10, 5, 0},     {"fs", 136, 3, 151},
                      {"http", 10, 5, 0},          {"opener", 7, 3, 0},      {"process", 4, 2, 0},
                      {"shell", 10, 1, 0},         {"store", 28, 14, 0},     {"updater", 8, 4, 0}};
  const auto app = context::build_app_context(context::AssetTable(context::embedded_asset_table()));
  const AccessTables& tables = app.access.tables();
  // Equal sizes together with the lookup of each row's key prove that the tables hold these
  // services and no others.
  EXPECT_EQ(tables.manifests.size(), std::size(rows));
  for (const Row& row : rows) {
    ASSERT_TRUE(tables.manifests.count(row.key)) << row.key;
    const auto& manifest = tables.manifests.at(row.key);
    EXPECT_EQ(manifest.permissions.size(), row.permissions) << row.key;
    EXPECT_EQ(manifest.default_set.size(), row.defaults) << row.key;
    EXPECT_EQ(manifest.sets.size(), row.sets) << row.key;
  }
}

// Puts a bridge with the real access check in front of a small application handler. The member
// order matters: runtime is built from dir, and bridge from the runtime's context, so dir and
// runtime must be declared before it.
class AccessCheck : public ::testing::Test {
 protected:
  AccessCheck() : runtime(dir.path()), bridge({}, app_handler(), shell::access_check_for(runtime.context().access)) {}

  // Accepts is_desktop and declines the rest by returning false. The counter shows whether a call
  // got as far as the handler, which the reply alone would not prove.
  shell::CommandHandler app_handler() {
    return [this](const shell::Invocation& call, const shell::Responder& responder) {
      if (call.command != "is_desktop") return false;
      ++app_calls;
      responder.resolve(true);
      return true;
    };
  }

  test::TempDir dir;
  test::TestRuntime runtime;
  shell::CommandBridge bridge;
  int app_calls = 0;
};

// Takes the command names from the manifests, so a command added to one of these services is
// covered without a change here. Names are gathered from both the allow and the deny lists of each
// permission, and the set removes those found in both.
TEST_F(AccessCheck, RefusesEveryCommandOfDialogFsAndOpener) {
  for (const auto& [key, service] : {std::pair{"dialog", "dialog"}, {"fs", "fs"}, {"opener", "opener"}}) {
    const auto& manifest = runtime.context().access.tables().manifests.at(key);
    std::set<std::string> commands;
    for (const auto& permission : manifest.permissions) {
      commands.insert(permission.allow_commands.begin(), permission.allow_commands.end());
      commands.insert(permission.deny_commands.begin(), permission.deny_commands.end());
    }
    // Without this, a manifest with no commands would let the loop below pass without checking
    // anything.
    ASSERT_FALSE(commands.empty());
    for (const auto& command : commands) {
      std::string name = std::string("plugin:") + service + "|" + command;
      auto answer = test::dispatch(runtime, bridge, name);
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.text(), "Command " + name + " not allowed by ACL");
    }
  }
}

TEST_F(AccessCheck, AdmitsOnlyTheTopFrameOfTheMainWindowOnTheApplicationsOwnPages) {
  struct Row {
    shell::CallOrigin origin;
    bool admitted;
  };
  const Row rows[] = {
      {{"main", "app://localhost/", true}, true},
      {{"main", "app://localhost/settings/?tab=1#x", true}, true},
      {{"main", "app://localhost", true}, true},
      {{"other", "app://localhost/", true}, false},
      {{"mainx", "app://localhost/", true}, false},
      {{"", "app://localhost/", true}, false},
      {{"main", "https://example.com/", true}, false},
      {{"main", "app://localhost.example.com/", true}, false},
      {{"main", "app://localhostx/", true}, false},
      {{"main", "http://localhost/", true}, false},
      {{"main", "", true}, false},
      // A frame inside our own page, whatever its origin: the page it sits in
      // is ours, the frame is not.
      {{"main", "app://localhost/", false}, false},
      {{"main", "app://localhost/settings/", false}, false},
  };
  for (const Row& row : rows) {
    // A command that no service is registered for here: admitted calls get
    // past the check and then find no service.
    auto answer = test::dispatch(runtime, bridge, "plugin:app|version", {}, row.origin);
    // Both kinds of row end in an error, so the text has to tell them apart: "not found" comes
    // after the access check, "not allowed by ACL" from it.
    EXPECT_FALSE(answer.ok);
    std::string where = row.origin.window_label + " " + row.origin.page_url + (row.origin.top_frame ? "" : " (frame)");
    if (row.admitted) {
      EXPECT_EQ(answer.text(), "plugin app not found") << where;
    } else {
      EXPECT_EQ(answer.text(), "Command plugin:app|version not allowed by ACL") << where;
    }
  }
}

// A plugin command without a grant gets the same refusal whether it exists or not, and so does
// "plugin:store", which has no '|' and names no command.
TEST_F(AccessCheck, RefusesUnlistedCommandsAndNeverLooksUpTheApplicationsOwn) {
  for (const char* name : {"plugin:window|set_title", "plugin:app|app_show", "plugin:nothing|here", "plugin:store"}) {
    EXPECT_EQ(test::dispatch(runtime, bridge, name).text(), std::string("Command ") + name + " not allowed by ACL");
  }
  // The same window and page would be refused for a plugin command. is_desktop has no "plugin:"
  // prefix and goes straight to the application's handler.
  auto answer = test::dispatch(runtime, bridge, "is_desktop", {}, {"other", "https://example.com/"});
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(test::dispatch(runtime, bridge, "is_desktop", {}, {"main", "app://localhost/", false}).ok)
      << "a frame's call of the application's own command keeps that command's rule";
  // Two calls prove that both answers came from the handler, the one from the foreign page and the
  // one from the frame.
  EXPECT_EQ(app_calls, 2);
  // A name without the prefix is not looked up in the tables either, so an unknown one ends as
  // "not found" when the handler declines it, not as "not allowed".
  EXPECT_EQ(test::dispatch(runtime, bridge, "encrypt", {}).text(), "Command encrypt not found");
}

// The whole text must match, and case counts. '*' also matches nothing, as the empty text shows,
// while '?' needs exactly one character, so "m?in" refuses "min". "[!m]" excludes a character, and
// a backslash makes the next one literal.
TEST(LabelGlob, MatchesAsGlobSyntax) {
  struct Row {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Row rows[] = {{"main", "main", true},
                      {"main", "main2", false},
                      {"main", "Main", false},
                      {"main*", "main-2", true},
                      {"*", "", true},
                      {"m?in", "main", true},
                      {"m?in", "min", false},
                      {"[mn]ain", "nain", true},
                      {"[!m]ain", "main", false},
                      {"w[0-9]", "w7", true},
                      {"w[0-9]", "wx", false},
                      {"a\\*", "a*", true},
                      {"a\\*", "ab", false},
                      {"*-view-*", "x-view-y", true}};
  for (const Row& row : rows) {
    auto glob = context::Glob::compile(row.pattern);
    ASSERT_TRUE(glob) << row.pattern;
    EXPECT_EQ(glob->matches(row.text), row.matches) << row.pattern << " vs " << row.text;
  }
  // An open bracket or a trailing backslash yields no pattern at all, so a malformed label cannot
  // turn into one that matches literally or matches everything.
  for (const char* malformed : {"[abc", "main\\", "[!"}) EXPECT_FALSE(context::Glob::compile(malformed)) << malformed;
}

TEST(UrlScopePattern, AdmitsHttpsOnItsHostWithAnyPathAndQuery) {
  auto pattern = context::UrlPattern::compile("https://api.example.com/*");
  auto with_port = context::UrlPattern::compile("https://127.0.0.1:18330/*");
  auto bare = context::UrlPattern::compile("https://api.example.com");
  ASSERT_TRUE(pattern && with_port && bare);
  struct Row {
    const char* url;
    bool api, local;
  };
  const Row rows[] = {
      {"https://api.example.com/v1/chat/completions", true, false},
      {"https://api.example.com/", true, false},
      {"https://api.example.com", true, false},
      {"https://API.example.com/x?y=1&z=2#frag", true, false},
      {"https://api.example.com:443/v1", true, false},
      {"https://127.0.0.1:18330/v1/projects", false, true},
      {"https://127.0.0.1/v1/projects", false, false},
      {"https://127.0.0.1:18331/v1/projects", false, false},
      {"http://api.example.com/v1", false, false},
      {"http://127.0.0.1:18330/v1", false, false},
      {"https://eu.api.example.com/v1", false, false},
      {"https://api.example.com.evil.net/v1", false, false},
      {"https://api.example.com:8443/v1", false, false},
      {"https://evil.net/api.example.com/", false, false},
      {"https://api.example.com@evil.net/", false, false},
      {"wss://api.example.com/", false, false},
  };
  for (const Row& row : rows) {
    auto url = context::split_url(row.url);
    // Every row must split into a URL, so an expected false comes from the pattern's verdict and
    // not from text that could not be read.
    ASSERT_TRUE(url) << row.url;
    EXPECT_EQ(pattern->matches(*url), row.api) << row.url;
    EXPECT_EQ(bare->matches(*url), row.api) << row.url;
    EXPECT_EQ(with_port->matches(*url), row.local) << row.url;
  }
}

}  // namespace
}  // namespace veltrano
