#pragma once

#include <functional>
#include <string>
#include <vector>

namespace veltrano::shell {

// Positions and sizes in physical pixels.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct MonitorInfo {
  std::string name;
  Rect bounds;
  Rect work_area;
  double scale_factor = 1;
  bool primary = false;
};

// Operations on one native window, implemented by the platform seam. Each
// must be called on the main thread.
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;

  virtual std::string label() const = 0;
  virtual void minimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void toggle_maximize() = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_decorated() const = 0;
  virtual bool is_resizable() const = 0;
  virtual std::string title() const = 0;
  virtual bool is_maximizable() const = 0;
  virtual bool is_minimizable() const = 0;
  virtual bool is_closable() const = 0;
  virtual bool is_enabled() const = 0;
  virtual bool is_always_on_top() const = 0;
  virtual double scale_factor() const = 0;
  virtual Rect inner_bounds() const = 0;  // the content area
  virtual Rect outer_bounds() const = 0;  // including the frame
  virtual std::vector<MonitorInfo> monitors() const = 0;
  // Index into monitors() of the one that shows most of the window; -1 if none.
  virtual int current_monitor() const = 0;
  virtual Rect cursor_position() const = 0;  // x and y only
  virtual std::string theme() const = 0;     // "light" or "dark"
  virtual void close() = 0;
  // Starts a window move driven by the pointer button that is held now.
  virtual bool start_dragging() = 0;
  // Runs a script in the window's page (used to deliver events).
  virtual void evaluate_script(const std::string& script) = 0;
  // Runs `body` as an async function in the page; `done` gets the JSON text
  // of its result, or the error message.
  virtual void call_async_script(const std::string& body,
                                 std::function<void(bool ok, const std::string& result)> done) = 0;
};

}  // namespace veltrano::shell
