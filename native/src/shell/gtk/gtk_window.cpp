/*
 * Wraps a GTK 3 top-level window and the WebKit view inside it behind one handle that the rest of
 * the shell drives. The constructor applies the configuration, builds the view, connects signals
 * and shows the window last. Signal callbacks then record the latest button press and window
 * state, which the drag and state methods read back. Most changes are requests to the window
 * system, so a query made right after one may still give the old answer. Geometry is reported in
 * device pixels, GTK's own units multiplied by the scale factor.
 */
#include "shell/gtk/gtk_window.h"

#include "shell/gtk/gpu_presence.h"
#include "shell/gtk/resize_edges.h"

#include <memory>

namespace veltrano::shell::gtk {
namespace {

// TRUE tells WebKit the signal is handled, which keeps its menu from appearing.
gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

// Pages never open windows of their own: links with target "_blank" go
// through the shell's open command instead.
GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

GtkWindowHandle::GtkWindowHandle(const context::WindowConfig& config, WebKitWebContext* web_context,
                                 WebKitUserContentManager* content_manager)
    : label_(config.label),
      maximizable_(config.maximizable),
      minimizable_(config.minimizable),
      always_on_top_(config.always_on_top) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // GTK keeps its own reference to a top-level window and drops it on destroy. This second one
  // keeps window_ a valid object after the user closes the window.
  g_object_ref_sink(window_);
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(config.width), static_cast<int>(config.height));
  // One limit may be set without the other. The missing one becomes 0, which is no limit: a
  // minimum width of 400 alone gives 400 by 0.
  if (config.min_width || config.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(config.min_width.value_or(0));
    hints.min_height = static_cast<int>(config.min_height.value_or(0));
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_decorated(GTK_WINDOW(window_), config.decorations);
  gtk_window_set_resizable(GTK_WINDOW(window_), config.resizable);
  gtk_window_set_deletable(GTK_WINDOW(window_), config.closable);
  gtk_window_set_keep_above(GTK_WINDOW(window_), config.always_on_top);
  gtk_window_set_keep_below(GTK_WINDOW(window_), config.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), config.skip_taskbar);
  gtk_window_set_accept_focus(GTK_WINDOW(window_), config.focus);
  gtk_window_set_position(GTK_WINDOW(window_), config.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  if (config.maximized) gtk_window_maximize(GTK_WINDOW(window_));
  if (config.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window_));

  // Our own reference: the window's close destroys the view long before
  // this handle goes, and the handle still disconnects from it then.
  web_view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                                             "user-content-manager", content_manager, nullptr)));
  WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  if (!config.zoom_hotkeys_enabled) webkit_settings_set_zoom_text_only(settings, FALSE);
  choose_compositing(settings);

  // A substring search, so the switch may stand anywhere among other arguments.
  if (config.additional_browser_args.find("--disable-context-menu") != std::string::npos) {
    g_signal_connect(web_view_, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
  }
  g_signal_connect(web_view_, "create", G_CALLBACK(refuse_new_window), nullptr);
  // Passing the handle as signal data is what lets the destructor find and remove these handlers.
  // The handler runs before the view's own press handling, so the position is already recorded
  // when the page reacts.
  g_signal_connect(web_view_, "button-press-event", G_CALLBACK(on_button_press), this);
  // Connected before the window is shown, so that the first state report already reaches state_.
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  // Without decorations there is no window-manager border to drag, so a resizable window needs
  // edges of its own.
  if (!config.decorations && config.resizable) attach_resize_edges(GTK_WINDOW(window_), GTK_WIDGET(web_view_));
  gtk_widget_grab_focus(GTK_WIDGET(web_view_));
  // This shows the view along with the window. When skipped, the view stays hidden too, so code
  // that shows the window later must show both.
  if (config.visible) gtk_widget_show_all(window_);
}

// Handlers go first, so nothing emitted while the window is destroyed can call into a
// half-destroyed handle. The references are released last because every step before needs both
// pointers, even if the user closed the window earlier.
GtkWindowHandle::~GtkWindowHandle() {
  g_signal_handlers_disconnect_by_data(web_view_, this);
  // These handlers carry their work as data, not the handle, so the disconnect by data above
  // misses them. One that has run, or that went with the view's disposal, is no longer connected,
  // and GLib warns about disconnecting an unknown id.
  for (gulong handler : first_load_handlers_) {
    if (g_signal_handler_is_connected(web_view_, handler)) g_signal_handler_disconnect(web_view_, handler);
  }
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
  g_object_unref(web_view_);
  g_object_unref(window_);
}

gboolean GtkWindowHandle::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* handle = static_cast<GtkWindowHandle*>(self);
  // A double click also sends GDK_2BUTTON_PRESS; just the plain presses are recorded, whichever
  // button they came from.
  if (event->type == GDK_BUTTON_PRESS) {
    handle->press_button_ = event->button;
    handle->press_x_root_ = event->x_root;
    handle->press_y_root_ = event->y_root;
    handle->press_time_ = event->time;
  }
  return FALSE;  // the page still gets the press
}

// Keeps the whole set of state bits, for is_fullscreen and is_minimized. They change when the
// window system reports the new state, not when it is requested.
gboolean GtkWindowHandle::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  static_cast<GtkWindowHandle*>(self)->state_ = event->new_window_state;
  return FALSE;
}

std::string GtkWindowHandle::page_url() const {
  const char* uri = webkit_web_view_get_uri(web_view_);
  return uri ? uri : "";
}

void GtkWindowHandle::set_icon(const unsigned char* rgba, int width, int height) {
  // The pixbuf wraps the caller's pixels without copying them and has no function to free them, so
  // `rgba` must stay valid while the window uses the icon. Rows are tightly packed at four bytes a
  // pixel: 32 pixels wide means 128 bytes a row.
  GdkPixbuf* icon =
      gdk_pixbuf_new_from_data(rgba, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4, nullptr, nullptr);
  gtk_window_set_icon(GTK_WINDOW(window_), icon);
  g_object_unref(icon);
}

void GtkWindowHandle::load(const std::string& url) { webkit_web_view_load_uri(web_view_, url.c_str()); }

void GtkWindowHandle::after_first_load(std::function<void()> work) {
  using Work = std::function<void()>;
  // The work lives on the heap and the closure's destroy function frees it, whether it ran or was
  // disconnected first. On the finished event, which WebKit also sends after a failed load, the
  // work is moved out and its handler removed before it runs, so a load it starts cannot run it
  // again.
  gulong handler = g_signal_connect_data(
      web_view_, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        if (event != WEBKIT_LOAD_FINISHED) return;
        Work once = std::move(*static_cast<Work*>(data));
        g_signal_handlers_disconnect_by_data(view, data);  // frees `data` once the emission is over
        once();
      }),
      new Work(std::move(work)), +[](gpointer data, GClosure*) { delete static_cast<Work*>(data); },
      static_cast<GConnectFlags>(0));
  first_load_handlers_.push_back(handler);
}

void GtkWindowHandle::show_busy() {
  gtk_widget_set_sensitive(GTK_WIDGET(web_view_), FALSE);
  // The view's own surface sets the page's pointer over the window's.
  for (GtkWidget* widget : {window_, GTK_WIDGET(web_view_)}) {
    GdkWindow* surface = gtk_widget_get_window(widget);
    // A widget that is not realized has no surface yet, hence no pointer to set.
    if (!surface) continue;
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(surface), "wait");
    gdk_window_set_cursor(surface, cursor);
    // The surface holds its own reference to the cursor. A cursor theme without "wait" gives null,
    // which leaves the inherited pointer.
    if (cursor) g_object_unref(cursor);
  }
}

void GtkWindowHandle::minimize() { gtk_window_iconify(GTK_WINDOW(window_)); }
void GtkWindowHandle::maximize() { gtk_window_maximize(GTK_WINDOW(window_)); }
void GtkWindowHandle::unmaximize() { gtk_window_unmaximize(GTK_WINDOW(window_)); }

void GtkWindowHandle::toggle_maximize() {
  if (is_maximized()) {
    unmaximize();
  } else {
    maximize();
  }
}

void GtkWindowHandle::set_fullscreen(bool fullscreen) {
  if (fullscreen) {
    gtk_window_fullscreen(GTK_WINDOW(window_));
  } else {
    gtk_window_unfullscreen(GTK_WINDOW(window_));
  }
}

bool GtkWindowHandle::is_fullscreen() const { return state_ & GDK_WINDOW_STATE_FULLSCREEN; }
bool GtkWindowHandle::is_maximized() const { return gtk_window_is_maximized(GTK_WINDOW(window_)); }
bool GtkWindowHandle::is_minimized() const { return state_ & GDK_WINDOW_STATE_ICONIFIED; }
bool GtkWindowHandle::is_focused() const { return gtk_window_is_active(GTK_WINDOW(window_)); }
// This is GTK's own visibility flag, so a minimized window still counts as visible.
bool GtkWindowHandle::is_visible() const { return gtk_widget_get_visible(window_); }
bool GtkWindowHandle::is_decorated() const { return gtk_window_get_decorated(GTK_WINDOW(window_)); }
bool GtkWindowHandle::is_resizable() const { return gtk_window_get_resizable(GTK_WINDOW(window_)); }

std::string GtkWindowHandle::title() const {
  const char* text = gtk_window_get_title(GTK_WINDOW(window_));
  return text ? text : "";
}

// Takes the same path as the user's close button: a delete event is sent later from the event
// loop, and a handler for it may refuse.
void GtkWindowHandle::close() { gtk_window_close(GTK_WINDOW(window_)); }

bool GtkWindowHandle::start_dragging() {
  // GDK numbers buttons from 1, so 0 means no press has been seen. The window manager needs the
  // button, root position and time of a real press to take over the move.
  if (press_button_ == 0) return false;
  gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(press_button_), static_cast<gint>(press_x_root_),
                             static_cast<gint>(press_y_root_), press_time_);
  return true;
}

void GtkWindowHandle::evaluate_script(const std::string& script) {
  // No callback is given, so the script's result and any exception are dropped.
  webkit_web_view_evaluate_javascript(web_view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void GtkWindowHandle::call_async_script(const std::string& body,
                                        std::function<void(bool ok, const std::string& result)> done) {
  using Done = std::function<void(bool, const std::string&)>;
  // Ownership passes through the C callback as a raw pointer. The callback puts it in a unique_ptr
  // at once, so both exits free it. It does not touch the handle, so `done` must not assume the
  // handle still exists.
  auto* pending = new Done(std::move(done));
  webkit_web_view_call_async_javascript_function(
      web_view_, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> finish(static_cast<Done*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        // No value means the script threw or its promise was rejected. The message is copied
        // before the error that owns it is freed.
        if (!value) {
          std::string message = error ? error->message : "script failed";
          if (error) g_error_free(error);
          (*finish)(false, message);
          return;
        }
        // Undefined has no JSON form, so it is reported as null, as is a value that cannot be
        // converted. Other results arrive as JSON text: the string a comes back with its quotes.
        char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        std::string text = json ? json : "null";
        g_free(json);
        g_object_unref(value);
        (*finish)(true, text);
      },
      pending);
}

bool GtkWindowHandle::is_closable() const { return gtk_window_get_deletable(GTK_WINDOW(window_)); }
bool GtkWindowHandle::is_enabled() const { return gtk_widget_get_sensitive(window_); }
double GtkWindowHandle::scale_factor() const { return gtk_widget_get_scale_factor(window_); }

// At scale 2, a window at 100,50 sized 800 by 600 gives 200,100 and 1600 by 1200. Before the
// window is realized the position is 0,0 and the size is the one GTK plans to use.
Rect GtkWindowHandle::inner_bounds() const {
  int scale = gtk_widget_get_scale_factor(window_);
  int x = 0, y = 0, width = 0, height = 0;
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) {
    gdk_window_get_origin(gdk, &x, &y);
    width = gdk_window_get_width(gdk);
    height = gdk_window_get_height(gdk);
  } else {
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  }
  return Rect{x * scale, y * scale, width * scale, height * scale};
}

Rect GtkWindowHandle::outer_bounds() const {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!gdk) return inner_bounds();
  int scale = gtk_widget_get_scale_factor(window_);
  GdkRectangle frame{};
  // The frame extents include the window manager's title bar and borders, which inner_bounds
  // leaves out.
  gdk_window_get_frame_extents(gdk, &frame);
  return Rect{frame.x * scale, frame.y * scale, frame.width * scale, frame.height * scale};
}

std::vector<MonitorInfo> GtkWindowHandle::monitors() const {
  std::vector<MonitorInfo> list;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle bounds{}, work{};
    gdk_monitor_get_geometry(monitor, &bounds);
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    // Each monitor is scaled by its own factor, not the window's. A monitor without a model is
    // named by index, such as "monitor 1". Where the display names no primary, as on Wayland, the
    // first in the list stands in.
    list.push_back(MonitorInfo{model ? model : "monitor " + std::to_string(i),
                               Rect{bounds.x * scale, bounds.y * scale, bounds.width * scale, bounds.height * scale},
                               Rect{work.x * scale, work.y * scale, work.width * scale, work.height * scale},
                               static_cast<double>(scale), monitor == primary || (!primary && i == 0)});
  }
  return list;
}

// The index follows the same order as monitors(). It is -1 while the window has no surface.
int GtkWindowHandle::current_monitor() const {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!gdk) return -1;
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    if (gdk_display_get_monitor(display, i) == monitor) return i;
  }
  return -1;
}

Rect GtkWindowHandle::cursor_position() const {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  int scale = gtk_widget_get_scale_factor(window_);
  // A position passed as a rectangle, so its size is zero. Without a pointer device it is 0,0.
  return Rect{x * scale, y * scale, 0, 0};
}

std::string GtkWindowHandle::theme() const {
  GtkSettings* settings = gtk_widget_get_settings(window_);
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  // Either sign is enough: the dark preference, or a theme name such as "Adwaita-dark".
  bool dark = prefer_dark || (name && g_str_has_suffix(name, "-dark"));
  // g_object_get hands back a copy of the string, which must be freed here; null is accepted.
  g_free(name);
  return dark ? "dark" : "light";
}

}  // namespace veltrano::shell::gtk
