// The platform seam over GTK 3 and WebKitGTK: the only place where the shell
// meets the windowing system and the web engine.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "shell/asset_server.h"
#include "shell/frame_budget.h"
#include "shell/gtk/gtk_window.h"
#include "shell/gtk/ipc_message.h"
#include "shell/gtk/navigation_guard.h"
#include "shell/gtk/page_bridge.h"
#include "shell/gtk/startup_refusal.h"
#include "shell/platform.h"
#include "shell/private_directories.h"
#include "shell/shell_runtime.h"
#include "shell/start_gate.h"

namespace veltrano::shell::gtk {
namespace {

constexpr const char* APP_SCHEME = "app";
constexpr const char* APP_ORIGIN = "app://localhost";

void quit_main_loop() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

void run_on_main(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

class GtkRuntime final : public ShellRuntime {
 public:
  GtkRuntime(const context::AppContext& context, AppDirectories directories)
      : context_(context), directories_(std::move(directories)) {}

  const context::AppContext& context() const override { return context_; }
  const AppDirectories& directories() const override { return directories_; }
  TaskPool& tasks() override { return tasks_; }
  void post_to_main(std::function<void()> work) override { run_on_main(std::move(work)); }

  void after_first_page(std::function<void()> work) override {
    if (first_page_loaded_) return run_on_main(std::move(work));
    after_first_page_.push_back(std::move(work));
  }

  void first_page_loaded() {
    if (first_page_loaded_) return;
    first_page_loaded_ = true;
    for (auto& work : after_first_page_) run_on_main(std::move(work));
    after_first_page_.clear();
  }

  void quit() override {
    lifetime().end([] { run_on_main(&quit_main_loop); });
  }

  Status open_with_default_handler(const std::string& uri) override {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return ok_status();
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    return Error{"open", message};
  }

  // A window closed by the user is no longer found, though its handle stays
  // until the event loop has ended.
  WindowHandle* window(std::string_view label) override {
    auto found = windows_.find(std::string(label));
    return found == windows_.end() || !found->second.open ? nullptr : found->second.handle.get();
  }

  // A window, the token its top frame's messages carry, and what the frames
  // inside its page may still send.
  struct OpenWindow {
    std::unique_ptr<GtkWindowHandle> handle;
    std::string frame_token;
    std::shared_ptr<FrameBudget> frames = std::make_shared<FrameBudget>(WINDOW_FRAMES_BUDGET_FACTOR);
    bool open = true;
  };

  void add_window(std::unique_ptr<GtkWindowHandle> window, std::string frame_token) {
    std::string label = window->label();
    g_signal_connect(window->widget(), "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window->widget(), "destroy", G_CALLBACK(on_destroy), this);
    windows_[label] = OpenWindow{std::move(window), std::move(frame_token)};
  }

  const OpenWindow* window_for_content_manager(WebKitUserContentManager* manager) const {
    for (const auto& [label, window] : windows_) {
      if (webkit_web_view_get_user_content_manager(window.handle->web_view()) == manager) return &window;
    }
    return nullptr;
  }

  void close_all_windows() {
    for (auto& [label, window] : windows_) g_signal_handlers_disconnect_by_data(window.handle->widget(), this);
    windows_.clear();
  }

 private:
  OpenWindow* find_open(GtkWidget* widget) {
    for (auto& [label, window] : windows_) {
      if (window.open && window.handle->widget() == widget) return &window;
    }
    return nullptr;
  }

  std::size_t open_windows() const {
    std::size_t count = 0;
    for (const auto& [label, window] : windows_) count += window.open ? 1 : 0;
    return count;
  }

  // Closing the last window ends the application. Work that must not be cut
  // off (an update swapping the application in) keeps that window on
  // screen, shown busy, until it has finished or rolled back.
  static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer self) {
    auto* runtime = static_cast<GtkRuntime*>(self);
    OpenWindow* window = runtime->find_open(widget);
    if (!window || runtime->open_windows() > 1 || !runtime->lifetime().held()) return FALSE;
    window->handle->show_busy();
    runtime->quit();
    return TRUE;
  }

  static void on_destroy(GtkWidget* widget, gpointer self) {
    auto* runtime = static_cast<GtkRuntime*>(self);
    if (OpenWindow* window = runtime->find_open(widget)) window->open = false;
    if (runtime->open_windows() == 0) runtime->quit();
  }

  const context::AppContext& context_;
  AppDirectories directories_;
  TaskPool tasks_;
  std::map<std::string, OpenWindow> windows_;
  bool first_page_loaded_ = false;
  std::vector<std::function<void()>> after_first_page_;
};

void finish_with_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* why) {
  GError* error = g_error_new(G_IO_ERROR, code, "%s: %s", why, webkit_uri_scheme_request_get_path(request));
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void finish_with_asset(WebKitURISchemeRequest* request, std::optional<AssetResponse>& response) {
  if (!response) return finish_with_error(request, G_IO_ERROR_NOT_FOUND, "asset not found");
  // The stream reads the decoded memory itself; the engine frees it after.
  std::size_t size = response->body.size;
  unsigned char* body = response->body.data.release();
  GBytes* bytes = g_bytes_new_with_free_func(body, size, &context::AssetMemory::give_back, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(reply, 200, "OK");
  webkit_uri_scheme_response_set_content_type(reply, response->content_type.c_str());
  // Without explicit headers the page's scripts cannot see Content-Type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response->content_type.c_str());
  soup_message_headers_append(headers, "Content-Length", std::to_string(size).c_str());
  webkit_uri_scheme_response_set_http_headers(reply, headers);
  webkit_uri_scheme_request_finish_with_response(request, reply);
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

struct PageAssets {
  AssetServer& server;
  StartGate& gate;  // open once the navigation rules are installed
};

// The start document is answered at once from memory. Decompression of the
// others must not hold the event loop, so it runs on the asset workers and
// the request is finished back on the main thread.
void serve_request(AssetServer& server, WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (auto ready = server.take_start_document(path)) {
    finish_with_asset(request, ready);
    g_object_unref(request);
    return;
  }
  server.serve(path, [request](std::optional<AssetResponse> answer) {
    auto response = std::make_shared<std::optional<AssetResponse>>(std::move(answer));
    run_on_main([request, response] {
      finish_with_asset(request, *response);
      g_object_unref(request);
    });
  });
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* pages = static_cast<PageAssets*>(data);
  g_object_ref(request);
  pages->gate.pass([request, &server = pages->server](bool passed) {
    if (passed) return serve_request(server, request);
    finish_with_error(request, G_IO_ERROR_CANCELLED, "the window cannot show pages");
    g_object_unref(request);
  });
}

struct IpcState {
  GtkRuntime* runtime;
  const CommandBridge* bridge;
};

gboolean on_ipc_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                        gpointer data) {
  auto* state = static_cast<IpcState*>(data);
  const GtkRuntime::OpenWindow* window = state->runtime->window_for_content_manager(manager);
  webkit_script_message_reply_ref(reply);
  JSCContext* js_context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  Responder responder([reply, js_context](const Reply& answer) {
    std::string envelope = reply_envelope(answer);
    run_on_main([reply, js_context, envelope] {
      JSCValue* result = jsc_value_new_from_json(js_context, envelope.c_str());
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
      g_object_unref(js_context);
      webkit_script_message_reply_unref(reply);
    });
  });
  try {
    // Without its window there is no token to match: the call counts as a frame's.
    auto call = read_ipc_message(value, window ? window->frame_token : "", window ? window->frames.get() : nullptr);
    if (!call) {
      responder.reject(call.error());
      return TRUE;
    }
    call->origin.window_label = window ? window->handle->label() : "";
    call->origin.page_url = window ? window->handle->page_url() : "";
    state->bridge->dispatch(*call, responder);
  } catch (...) {
    // Nothing may unwind into the engine; the responder, let go of here,
    // still answers the page.
  }
  return TRUE;
}

void add_script(WebKitUserContentManager* manager, const std::string& source, WebKitUserContentInjectedFrames frames) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void add_top_frame_script(WebKitUserContentManager* manager, const std::string& source) {
  add_script(manager, source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
}

// The guard in every frame first, then the top frame's bridge script, so the
// services' scripts post through both.
void add_page_scripts(WebKitUserContentManager* manager, const std::string& frame_token,
                      const std::vector<Service*>& services) {
  add_script(manager, frame_guard_script(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  add_top_frame_script(manager, top_frame_bridge_script(frame_token));
  for (Service* service : services) {
    for (const std::string& body : service->page_scripts()) add_top_frame_script(manager, service_page_script(body));
  }
}

std::string start_url(const context::WindowConfig& window) {
  std::string page = window.url;
  if (page.find("://") != std::string::npos) return page;
  if (page == "index.html") page.clear();  // "/" is the route of the start page
  return std::string(APP_ORIGIN) + "/" + page;
}

class GtkPlatform final : public Platform {
 public:
  void prepare(const std::string& window_class) override {
    // The window's class (WM_CLASS on X11, the app id on Wayland): the desktop
    // entry's StartupWMClass names it, so that the launcher and the window
    // are one application to the desktop, whatever the executable is called.
    g_set_prgname(window_class.c_str());
    display_open_ = gtk_init_check(nullptr, nullptr);
    // GTK's start-up sets the class from the program name, capitalised.
    if (display_open_) gdk_set_program_class(window_class.c_str());
    prepared_ = true;
  }

  Status run(const ShellSetup& setup) override {
    if (!prepared_) prepare(setup.context.package.crate_name);
    if (!display_open_) return Error{"display", "failed to initialize GTK: cannot open display"};

    AppDirectories directories = app_directories_for(setup.context.config.identifier);
    std::filesystem::path engine_data = directories.data / "webview";
    std::filesystem::path engine_cache = directories.cache / "webview";
    // Before any service or engine process writes a file. Where that cannot
    // be, the session and the keys' ciphertexts would lie open to others:
    // nothing starts.
    if (auto closed = make_directories_private(directories, {engine_data, engine_cache}); !closed) {
      const std::string& product = setup.context.config.product_name;
      std::string cause = closed.error().message;
      cause.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(cause.front())));
      show_startup_refusal(product, product + " cannot keep your data private",
                           cause +
                               ".\n\nNothing has been stored there. Make the folder your own and closed to other "
                               "users, then start " +
                               product + " again.");
      return closed;
    }
    GtkRuntime runtime(setup.context, directories);
    for (Service* service : setup.services) service->attach(runtime);

    std::string data_dir = engine_data.string();
    std::string cache_dir = engine_cache.string();
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data_manager);

    StartGate page_gate;
    AssetServer asset_server(setup.context.assets);
    PageAssets page_assets{asset_server, page_gate};
    webkit_web_context_register_uri_scheme(web_context, APP_SCHEME, on_scheme_request, &page_assets, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, APP_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, APP_SCHEME);

    IpcState ipc_state{&runtime, &setup.bridge};
    std::vector<GtkRuntime::OpenWindow> opened;
    std::vector<WebKitUserContentManager*> content_managers;
    for (const context::WindowConfig& config : setup.context.config.windows) {
      WebKitUserContentManager* content_manager = webkit_user_content_manager_new();
      webkit_user_content_manager_register_script_message_handler_with_reply(content_manager, IPC_HANDLER_NAME,
                                                                             nullptr);
      std::string signal = std::string("script-message-with-reply-received::") + IPC_HANDLER_NAME;
      g_signal_connect(content_manager, signal.c_str(), G_CALLBACK(on_ipc_message), &ipc_state);
      std::string frame_token = new_frame_token();
      add_page_scripts(content_manager, frame_token, setup.services);

      auto window = std::make_unique<GtkWindowHandle>(config, web_context, content_manager);
      content_managers.push_back(content_manager);
      g_object_unref(content_manager);  // the web view holds it
      guard_navigation(window->web_view());
      opened.push_back(GtkRuntime::OpenWindow{std::move(window), std::move(frame_token)});
    }
    for (std::size_t i = 0; i < opened.size(); ++i) {
      opened[i].handle->load(start_url(setup.context.config.windows[i]));
      // The icon takes a few ms that the page need not wait for.
      GtkWindowHandle* window = opened[i].handle.get();
      const context::WindowIcon& icon = setup.context.default_window_icon;
      window->after_first_load([window, icon, &runtime] {
        window->set_icon(icon.rgba, icon.width, icon.height);
        runtime.first_page_loaded();
      });
      runtime.add_window(std::move(opened[i].handle), std::move(opened[i].frame_token));
    }
    // The rules that keep the main frame on our pages compile on the engine's
    // queue while it starts its processes for the loads above. No page can act
    // before they are installed: every request waits at the gate until then,
    // the start document first.
    Status ran = ok_status();
    NavigationRules navigation_rules(engine_cache / "navigation-rules", content_managers, [&](const Status& installed) {
      if (installed) return page_gate.open();
      ran = installed;
      page_gate.shut();
      quit_main_loop();
    });

    if (setup.on_started) setup.on_started(runtime);
    if (ran) gtk_main();
    // However the loop ended, long work stops now rather than keep the
    // process alive without its window.
    runtime.lifetime().end({});
    page_gate.shut();  // what still waits is answered before the engine goes
    runtime.close_all_windows();
    g_object_unref(web_context);
    g_object_unref(data_manager);
    return ran;
  }

 private:
  bool prepared_ = false;
  bool display_open_ = false;
};

}  // namespace
}  // namespace veltrano::shell::gtk

namespace veltrano::shell {

std::unique_ptr<Platform> make_default_platform() { return std::make_unique<gtk::GtkPlatform>(); }

}  // namespace veltrano::shell
