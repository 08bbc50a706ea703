/*
 * Answers the page's window commands from two tables keyed by command name: queries, which read a
 * window and give JSON, and actions, which change it and give a status. The handler picks the
 * target window, finds the command in one of the tables and settles the responder with a value,
 * null or an error. The same tables supply the list of command names, so an entry added to either
 * is both announced and handled. The page script closes the loop: presses on the drag region come
 * back as two of the actions.
 */
#include "shell/services/window_service.h"

#include <functional>
#include <map>

#include "shell/service_args.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {
namespace {

using nlohmann::json;

// A braced list of pairs that each start with a string becomes a JSON object, so a Rect of {10,
// 20, 300, 200} gives {"x": 10, "y": 20} here and its width and height in size().
json position(const Rect& rect) { return {{"x", rect.x}, {"y", rect.y}}; }
json size(const Rect& rect) { return {{"width", rect.width}, {"height", rect.height}}; }

json monitor_json(const MonitorInfo& monitor) {
  return {{"name", monitor.name},
          {"position", position(monitor.bounds)},
          {"size", size(monitor.bounds)},
          {"workArea", {{"position", position(monitor.work_area)}, {"size", size(monitor.work_area)}}},
          {"scaleFactor", monitor.scale_factor}};
}

json monitor_at(const std::vector<MonitorInfo>& monitors, int index) {
  // The index may be -1 for no monitor, and with two monitors an index of 2 is out of range too;
  // both give JSON null instead of reading outside the vector.
  if (index < 0 || index >= static_cast<int>(monitors.size())) return nullptr;
  return monitor_json(monitors[index]);
}

using Query = std::function<json(WindowHandle&)>;
using Action = std::function<Status(WindowHandle&, const ArgReader&)>;

// The table is built on the first call and lives until the process ends, so iterators and views
// into its keys stay valid between calls.
const std::map<std::string, Query>& queries() {
  static const std::map<std::string, Query> table = {
      {"scale_factor", [](WindowHandle& w) { return json(w.scale_factor()); }},
      {"inner_position", [](WindowHandle& w) { return position(w.inner_bounds()); }},
      {"outer_position", [](WindowHandle& w) { return position(w.outer_bounds()); }},
      {"inner_size", [](WindowHandle& w) { return size(w.inner_bounds()); }},
      {"outer_size", [](WindowHandle& w) { return size(w.outer_bounds()); }},
      {"is_fullscreen", [](WindowHandle& w) { return json(w.is_fullscreen()); }},
      {"is_minimized", [](WindowHandle& w) { return json(w.is_minimized()); }},
      {"is_maximized", [](WindowHandle& w) { return json(w.is_maximized()); }},
      {"is_focused", [](WindowHandle& w) { return json(w.is_focused()); }},
      {"is_decorated", [](WindowHandle& w) { return json(w.is_decorated()); }},
      {"is_resizable", [](WindowHandle& w) { return json(w.is_resizable()); }},
      {"is_maximizable", [](WindowHandle& w) { return json(w.is_maximizable()); }},
      {"is_minimizable", [](WindowHandle& w) { return json(w.is_minimizable()); }},
      {"is_closable", [](WindowHandle& w) { return json(w.is_closable()); }},
      {"is_visible", [](WindowHandle& w) { return json(w.is_visible()); }},
      {"is_enabled", [](WindowHandle& w) { return json(w.is_enabled()); }},
      {"is_always_on_top", [](WindowHandle& w) { return json(w.is_always_on_top()); }},
      {"title", [](WindowHandle& w) { return json(w.title()); }},
      {"theme", [](WindowHandle& w) { return json(w.theme()); }},
      {"current_monitor", [](WindowHandle& w) { return monitor_at(w.monitors(), w.current_monitor()); }},
      {"primary_monitor",
       [](WindowHandle& w) {
         auto monitors = w.monitors();
         for (const auto& monitor : monitors) {
           if (monitor.primary) return monitor_json(monitor);
         }
         // Written as json(nullptr) because a lambda without a declared return type needs the same
         // type from both returns.
         return json(nullptr);
       }},
      {"available_monitors",
       [](WindowHandle& w) {
         // Starts as an array so that no monitors gives [] and not null.
         json list = json::array();
         for (const auto& monitor : w.monitors()) list.push_back(monitor_json(monitor));
         return list;
       }},
      {"cursor_position", [](WindowHandle& w) { return position(w.cursor_position()); }},
  };
  return table;
}

// The one-line entries use the comma operator to run a void window call and then yield the ok
// status. Entries that can also return an error declare Status, since their returns have different
// types.
const std::map<std::string, Action>& actions() {
  static const std::map<std::string, Action> table = {
      {"minimize", [](WindowHandle& w, const ArgReader&) { return w.minimize(), ok_status(); }},
      {"maximize", [](WindowHandle& w, const ArgReader&) { return w.maximize(), ok_status(); }},
      {"unmaximize", [](WindowHandle& w, const ArgReader&) { return w.unmaximize(), ok_status(); }},
      {"toggle_maximize", [](WindowHandle& w, const ArgReader&) { return w.toggle_maximize(), ok_status(); }},
      // The drag region's double press: only a window that may be maximised.
      {"internal_toggle_maximize",
       [](WindowHandle& w, const ArgReader&) {
         // A window that may not be maximised still gets an ok status, so the page's call resolves
         // although nothing changed.
         if (w.is_resizable() && w.is_maximizable()) w.toggle_maximize();
         return ok_status();
       }},
      {"set_fullscreen",
       [](WindowHandle& w, const ArgReader& args) -> Status {
         auto value = args.boolean("value");
         if (!value) return value.error();
         w.set_fullscreen(*value);
         return ok_status();
       }},
      {"close", [](WindowHandle& w, const ArgReader&) { return w.close(), ok_status(); }},
      {"start_dragging",
       [](WindowHandle& w, const ArgReader&) -> Status {
         if (!w.start_dragging()) return Error{"no_button", "start_dragging: no pointer button is held on the window"};
         return ok_status();
       }},
  };
  return table;
}

// The runtime looks windows up by label and offers no list, so the configured labels are tried in
// their order and those with a window now are kept. A window whose label is not in the
// configuration is left out.
json window_labels(ShellRuntime& runtime) {
  json labels = json::array();
  for (const auto& config : runtime.context().config.windows) {
    if (runtime.window(config.label)) labels.push_back(config.label);
  }
  return labels;
}

}  // namespace

// The views point into the keys of the static tables, which is why the loops bind by reference: a
// copied pair would leave them dangling. The command get_all_windows is added by hand because it
// is in neither table.
std::vector<std::string_view> WindowService::commands() const {
  std::vector<std::string_view> names = {"get_all_windows"};
  for (const auto& [name, query] : queries()) names.push_back(name);
  for (const auto& [name, action] : actions()) names.push_back(name);
  return names;
}

void WindowService::handle(const ServiceCall& call, const Responder& responder) {
  ArgReader args(call.args, call.command);
  // Answered before the label is read, as it concerns no single window.
  if (call.command == "get_all_windows") return responder.resolve(window_labels(*runtime_));
  auto label = args.optional_string("label");
  if (!label) return responder.reject(label.error());
  // A call from "main" with label "settings" acts on "settings"; without a label it acts on
  // "main".
  std::string target = label->value_or(call.origin.window_label);

  auto query = queries().find(call.command);
  auto action = actions().find(call.command);
  // Checked before the window is looked up, so an unknown command is reported as such even when
  // the label is wrong too.
  if (query == queries().end() && action == actions().end()) {
    return responder.reject(unsupported_command(key(), call.command));
  }
  WindowHandle* window = runtime_->window(target);
  if (!window) return responder.reject_message("window not found: " + target);
  if (query != queries().end()) return responder.resolve(query->second(*window));
  // The query case has returned by now, so the action iterator is known to be valid.
  if (auto done = action->second(*window, args); !done) return responder.reject(done.error());
  responder.resolve(nullptr);
}

std::vector<std::string> WindowService::page_scripts() const {
  // A press on the drag region moves the window; a double press toggles
  // maximised. Only the element that carries the attribute counts, so the
  // buttons inside a title bar keep their clicks.
  std::string script = R"JS(const ATTRIBUTE = '@ATTRIBUTE@';
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !(event.target instanceof Element) || !event.target.hasAttribute(ATTRIBUTE)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    post(event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging', {})
      .catch(() => {});
  });)JS";
  // The placeholder is 11 characters long, and the script holds it once, in the constant's
  // declaration. It must stay there: replace() throws if find() comes back with npos.
  script.replace(script.find("@ATTRIBUTE@"), 11, DRAG_REGION_ATTRIBUTE);
  return {script};
}

}  // namespace veltrano::shell
