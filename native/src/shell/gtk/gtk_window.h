#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "context/app_config.h"
#include "shell/window_handle.h"

namespace veltrano::shell::gtk {

// One top-level window with its web view. Holds a reference to each, so both
// outlive a close by the user until the handle goes; the signals it connects
// are disconnected then.
class GtkWindowHandle final : public WindowHandle {
 public:
  GtkWindowHandle(const context::WindowConfig& config, WebKitWebContext* web_context,
                  WebKitUserContentManager* content_manager);
  ~GtkWindowHandle() override;
  GtkWindowHandle(const GtkWindowHandle&) = delete;
  GtkWindowHandle& operator=(const GtkWindowHandle&) = delete;

  GtkWidget* widget() const { return window_; }
  WebKitWebView* web_view() const { return web_view_; }
  std::string page_url() const;
  void set_icon(const unsigned char* rgba, int width, int height);
  void load(const std::string& url);
  // Runs `work` once, on the event loop, when the first page load has
  // finished (its first frame drawn long before); never if the window goes
  // first. For what the window need not have before the page shows.
  void after_first_load(std::function<void()> work);
  // Takes no more input and shows the busy pointer: the window stays only
  // until the work that holds the application's end off is done.
  void show_busy();

  std::string label() const override { return label_; }
  void minimize() override;
  void maximize() override;
  void unmaximize() override;
  void toggle_maximize() override;
  void set_fullscreen(bool fullscreen) override;
  bool is_fullscreen() const override;
  bool is_maximized() const override;
  bool is_minimized() const override;
  bool is_focused() const override;
  bool is_visible() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  std::string title() const override;
  bool is_maximizable() const override { return maximizable_; }
  bool is_minimizable() const override { return minimizable_; }
  bool is_closable() const override;
  bool is_enabled() const override;
  bool is_always_on_top() const override { return always_on_top_; }
  double scale_factor() const override;
  Rect inner_bounds() const override;
  Rect outer_bounds() const override;
  std::vector<MonitorInfo> monitors() const override;
  int current_monitor() const override;
  Rect cursor_position() const override;
  std::string theme() const override;
  void close() override;
  bool start_dragging() override;
  void evaluate_script(const std::string& script) override;
  void call_async_script(const std::string& body,
                         std::function<void(bool ok, const std::string& result)> done) override;

 private:
  static gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);

  std::string label_;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool always_on_top_ = false;
  GtkWidget* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  std::vector<gulong> first_load_handlers_;  // their work may use this handle
  GdkWindowState state_ = static_cast<GdkWindowState>(0);
  // The last primary-button press, from which a window move starts.
  guint press_button_ = 0;
  gdouble press_x_root_ = 0;
  gdouble press_y_root_ = 0;
  guint32 press_time_ = 0;
};

}  // namespace veltrano::shell::gtk
