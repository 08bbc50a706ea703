#include "shell/gtk/navigation_guard.h"

#include <nlohmann/json.hpp>

#include "shell/app_origin.h"
#include "shell/navigation.h"

namespace veltrano::shell::gtk {
namespace {

constexpr const char* RULES_IDENTIFIER = "main-frame-stays-on-the-application";

std::string navigation_rules() {
  using nlohmann::json;
  std::string origin(APP_ORIGIN);
  json rules = json::array();
  json documents_of_the_top_frame = {
      {"url-filter", ".*"}, {"resource-type", {"document"}}, {"load-context", {"top-frame"}}};
  rules.push_back({{"trigger", documents_of_the_top_frame}, {"action", {{"type", "block"}}}});
  // The same addresses that count as our own pages.
  for (const std::string& filter : {"^" + origin + "$", "^" + origin + "[/?#]"}) {
    rules.push_back({{"trigger", {{"url-filter", filter}}}, {"action", {{"type", "ignore-previous-rules"}}}});
  }
  return rules.dump();
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (may_start_navigation(uri ? uri : "")) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Only the main frame's loads report here, so a failed outside address is one
// the content rules stopped: it is not shown, not even as an error page. The
// page or a frame inside it may have asked for it; the engine does not say
// which, so nothing is handed on from here.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError*, gpointer) {
  std::string url = failing_uri ? failing_uri : "";
  // Our own page failed: the engine's error page.
  return main_frame_navigation(url) == MainFrameNavigation::Show ? FALSE : TRUE;
}

}  // namespace

NavigationRules::NavigationRules(const std::filesystem::path& directory,
                                 const std::vector<WebKitUserContentManager*>& managers, Installed installed) {
  for (WebKitUserContentManager* manager : managers)
    compilation_.managers.push_back(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(manager)));
  compilation_.installed = std::move(installed);
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(directory.c_str());
  std::string source = navigation_rules();
  GBytes* bytes = g_bytes_new(source.data(), source.size());
  webkit_user_content_filter_store_save(
      store, RULES_IDENTIFIER, bytes, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<Compilation*>(data);
        GError* error = nullptr;
        state->filter =
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
        Status outcome = ok_status();
        if (state->filter) {
          for (WebKitUserContentManager* manager : state->managers)
            webkit_user_content_manager_add_filter(manager, state->filter);
        } else {
          outcome = Error{"navigation_rules", std::string("failed to compile the navigation rules: ") +
                                                  (error ? error->message : "unknown error")};
        }
        g_clear_error(&error);
        state->done = true;
        state->installed(outcome);
      },
      &compilation_);
  g_bytes_unref(bytes);
  g_object_unref(store);  // the pending save holds its own reference
}

NavigationRules::~NavigationRules() {
  while (!compilation_.done) g_main_context_iteration(nullptr, TRUE);
  if (compilation_.filter) webkit_user_content_filter_unref(compilation_.filter);
  for (WebKitUserContentManager* manager : compilation_.managers) g_object_unref(manager);
}

void guard_navigation(WebKitWebView* web_view) {
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(web_view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

}  // namespace veltrano::shell::gtk
