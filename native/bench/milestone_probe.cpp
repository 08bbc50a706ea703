// Preloaded (LD_PRELOAD) into both WebKit subjects of the start-up benchmark,
// the same library for both: it notes on the wall clock (ms since the epoch,
// the clock the benchmark reads exec time from) when each start-up milestone
// passes, by wrapping the GTK and WebKit entry points that every such
// program calls. Neither program knows of it. Each milestone is written once,
// as "<name> <ms>" on a line of the file that VELTRANO_MILESTONE_FILE names:
//   linked            this constructor: the loader has mapped and relocated everything
//   gtk_init          gtk_init or gtk_init_check has returned
//   web_context       the first web context has been made
//   load_uri          the first load_uri is called
//   request_in        the custom scheme's handler is first called
//   request_answered  the first scheme request is finished
#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int g_file = -1;

enum Milestone { LINKED, GTK_INIT, WEB_CONTEXT, LOAD_URI, REQUEST_IN, REQUEST_ANSWERED, MILESTONE_COUNT };
constexpr const char* MILESTONE_NAMES[MILESTONE_COUNT] = {"linked",   "gtk_init",   "web_context",
                                                          "load_uri", "request_in", "request_answered"};
std::atomic<bool> g_noted[MILESTONE_COUNT];

void note(Milestone milestone) {
  if (g_file < 0 || g_noted[milestone].exchange(true)) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char line[64];
  int length = std::snprintf(line, sizeof line, "%s %.3f\n", MILESTONE_NAMES[milestone],
                             static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
  if (write(g_file, line, static_cast<size_t>(length)) < 0) g_file = -1;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void start() {
  const char* path = std::getenv("VELTRANO_MILESTONE_FILE");
  if (path) g_file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // The engine's own processes are not subjects.
  unsetenv("LD_PRELOAD");
  unsetenv("VELTRANO_MILESTONE_FILE");
  note(LINKED);
}

struct SchemeHandler {
  WebKitURISchemeRequestCallback callback;
  gpointer data;
};

void on_scheme_request(WebKitURISchemeRequest* request, gpointer handler) {
  note(REQUEST_IN);
  auto* wrapped = static_cast<SchemeHandler*>(handler);
  wrapped->callback(request, wrapped->data);
}

}  // namespace

extern "C" {

void gtk_init(int* argc, char*** argv) {
  next<void (*)(int*, char***)>("gtk_init")(argc, argv);
  note(GTK_INIT);
}

gboolean gtk_init_check(int* argc, char*** argv) {
  gboolean ok = next<gboolean (*)(int*, char***)>("gtk_init_check")(argc, argv);
  note(GTK_INIT);
  return ok;
}

WebKitWebContext* webkit_web_context_get_default() {
  WebKitWebContext* context = next<WebKitWebContext* (*)()>("webkit_web_context_get_default")();
  note(WEB_CONTEXT);
  return context;
}

WebKitWebContext* webkit_web_context_new() {
  WebKitWebContext* context = next<WebKitWebContext* (*)()>("webkit_web_context_new")();
  note(WEB_CONTEXT);
  return context;
}

WebKitWebContext* webkit_web_context_new_with_website_data_manager(WebKitWebsiteDataManager* manager) {
  WebKitWebContext* context = next<WebKitWebContext* (*)(WebKitWebsiteDataManager*)>(
      "webkit_web_context_new_with_website_data_manager")(manager);
  note(WEB_CONTEXT);
  return context;
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  note(LOAD_URI);
  next<void (*)(WebKitWebView*, const gchar*)>("webkit_web_view_load_uri")(view, uri);
}

void webkit_web_context_register_uri_scheme(WebKitWebContext* context, const gchar* scheme,
                                            WebKitURISchemeRequestCallback callback, gpointer data,
                                            GDestroyNotify /*destroy*/) {
  // Kept for the life of the process, and the caller's data with it: both
  // subjects keep their scheme registered until they end.
  auto* handler = new SchemeHandler{callback, data};
  next<void (*)(WebKitWebContext*, const gchar*, WebKitURISchemeRequestCallback, gpointer, GDestroyNotify)>(
      "webkit_web_context_register_uri_scheme")(context, scheme, on_scheme_request, handler, nullptr);
}

void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request,
                                                    WebKitURISchemeResponse* response) {
  next<void (*)(WebKitURISchemeRequest*, WebKitURISchemeResponse*)>("webkit_uri_scheme_request_finish_with_response")(
      request, response);
  note(REQUEST_ANSWERED);
}

void webkit_uri_scheme_request_finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length,
                                      const gchar* type) {
  next<void (*)(WebKitURISchemeRequest*, GInputStream*, gint64, const gchar*)>("webkit_uri_scheme_request_finish")(
      request, stream, length, type);
  note(REQUEST_ANSWERED);
}

void webkit_uri_scheme_request_finish_error(WebKitURISchemeRequest* request, GError* error) {
  next<void (*)(WebKitURISchemeRequest*, GError*)>("webkit_uri_scheme_request_finish_error")(request, error);
  note(REQUEST_ANSWERED);
}

}  // extern "C"
