#pragma once

#include <functional>
#include <string>

namespace veltrano::shell {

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
