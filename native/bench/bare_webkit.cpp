// The floor of the start-up benchmark: the least a WebKitGTK program does to
// show the export as the host shows it. Each step is one the page cannot do
// without, or one that keeps the comparison fair:
// - gtk_init: the display connection every window needs;
// - the default web context, the scheme "app" on it answered from the export
//   on disk (the page's addresses are app://localhost/...; the routes resolve
//   as the host resolves them, with the content type and its header, without
//   which module scripts are refused and the page's scripts see no type),
//   registered secure and CORS-enabled as the host does, so that the page
//   runs as a secure context and takes the same paths;
// - one undecorated window of the host's size and a web view in it, drawing
//   as the host draws on this machine ("direct": no GPU compositing,
//   "default": the engine's choice), told by the benchmark, which decides as
//   the host does (gpu_presence.h) and so keeps the probe of the GPU out of
//   this program;
// - the probe and read-out that the probed host carries too (next_probe.h),
//   in a user content manager, and load_uri.
// No data manager, storage folders, navigation rules, page bridge, icon or
// other settings: those are the host's own work, which the benchmark weighs.
//   veltrano_bare_webkit <export dir> <width> <height> <direct|default>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "next_probe.h"

namespace {

const char* type_for(const std::string& name) {
  static const std::pair<const char*, const char*> TYPES[] = {
      {".html", "text/html"},        {".js", "text/javascript"}, {".css", "text/css"},   {".txt", "text/plain"},
      {".json", "application/json"}, {".png", "image/png"},      {".jpg", "image/jpeg"}, {".ico", "image/x-icon"},
      {".svg", "image/svg+xml"},     {".woff2", "font/woff2"},   {".ttf", "font/ttf"},
  };
  for (const auto& [suffix, type] : TYPES) {
    if (g_str_has_suffix(name.c_str(), suffix)) return type;
  }
  return "application/octet-stream";
}

// The host's order: the path, then with ".html", then "/index.html", then the start page.
void on_app_request(WebKitURISchemeRequest* request, gpointer root) {
  char* unescaped = g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr);
  std::string path = unescaped ? unescaped : "";
  g_free(unescaped);
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty() || path == "/") path = "/index.html";
  for (const std::string& name : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
    char* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents((static_cast<const char*>(root) + name).c_str(), &contents, &size, nullptr)) continue;
    GBytes* bytes = g_bytes_new_take(contents, size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, type_for(name));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type_for(name));
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
    return;
  }
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

gboolean poll_probe(gpointer view) {
  webkit_web_view_call_async_javascript_function(
      WEBKIT_WEB_VIEW(view), veltrano::bench::NEXT_PROBE_READ, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        static bool printed = false;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (!value) return;
        if (!printed && jsc_value_is_number(value)) {
          printed = true;
          char* json = jsc_value_to_json(value, 0);
          std::printf("%s%s\n", veltrano::bench::NEXT_PROBE_LINE_PREFIX, json);
          std::fflush(stdout);
          g_free(json);
        }
        g_object_unref(value);
      },
      nullptr);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::string(argv[4]) != "direct" && std::string(argv[4]) != "default")) {
    std::fprintf(stderr, "usage: %s <export dir> <width> <height> <direct|default>\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "app", on_app_request, argv[1], nullptr);
  // As the host registers it, so that the page runs as a secure context.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* probe =
      webkit_user_script_new(veltrano::bench::NEXT_PROBE_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, probe);
  webkit_user_script_unref(probe);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);  // as the host's window
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  if (std::string(argv[4]) == "direct") {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/");
  g_timeout_add(veltrano::bench::PROBE_POLL_MS, poll_probe, view);
  gtk_main();
  return 0;
}
