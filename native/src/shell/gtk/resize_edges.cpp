/*
 * Makes the outer band of a view behave like a window border. Pointer motion shows the cursor of
 * the edge below it, and a primary press there hands the drag to the window manager. Both handlers
 * ask can_resize and then edge_at, so the cursor and the press agree on where an edge is. The
 * window is passed to them as a bare pointer, so it must outlive the connected signals.
 */
#include "shell/gtk/resize_edges.h"

namespace veltrano::shell::gtk {
namespace {

const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST: return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH: return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST: return "ne-resize";
    case GDK_WINDOW_EDGE_WEST: return "w-resize";
    case GDK_WINDOW_EDGE_EAST: return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST: return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH: return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST: return "se-resize";
  }
  return "default";
}

// False as well before the window is realized, when it has no GDK window yet. A maximized or
// fullscreen window has no edge to drag.
bool can_resize(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (!surface || !gtk_window_get_resizable(window)) return false;
  auto state = gdk_window_get_state(surface);
  return !(state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN));
}

std::optional<GdkWindowEdge> edge_under(GtkWidget* view, double x, double y) {
  return edge_at(gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view), x, y);
}

// Set on the view while the band's cursor is shown. It lets on_motion reset the cursor once on
// leaving the band; doing so at every motion would keep overriding the cursor the page chose.
constexpr const char* SHOWING_EDGE_KEY = "veltrano-showing-resize-edge";

gboolean on_motion(GtkWidget* view, GdkEventMotion* event, gpointer window) {
  bool showing_edge = g_object_get_data(G_OBJECT(view), SHOWING_EDGE_KEY) != nullptr;
  auto edge = can_resize(GTK_WINDOW(window)) ? edge_under(view, event->x, event->y) : std::nullopt;
  GdkWindow* surface = gtk_widget_get_window(view);
  if (edge) {
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(surface), cursor_name(*edge));
    gdk_window_set_cursor(surface, cursor);
    if (cursor) g_object_unref(cursor);
    g_object_set_data(G_OBJECT(view), SHOWING_EDGE_KEY, GINT_TO_POINTER(1));
  } else if (showing_edge) {
    gdk_window_set_cursor(surface, nullptr);  // the page's own cursor takes over again
    g_object_set_data(G_OBJECT(view), SHOWING_EDGE_KEY, nullptr);
  }
  // The motion still goes on to the page, even inside the band.
  return FALSE;
}

gboolean on_press(GtkWidget* view, GdkEventButton* event, gpointer window) {
  // A double click also sends its own event type besides the plain presses; only the plain press
  // may start a drag.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (!can_resize(GTK_WINDOW(window))) return FALSE;
  auto edge = edge_under(view, event->x, event->y);
  if (!edge) return FALSE;
  // The drag takes root window coordinates, unlike the edge test, which uses those of the view.
  gtk_window_begin_resize_drag(GTK_WINDOW(window), *edge, static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  return TRUE;  // the press belongs to the border, not to the page
}

}  // namespace

// Corners are tested before sides, because a point in a corner lies in two bands. In an 800 x 600
// area with a band of 5, east starts at x = 795: (797, 2) is the north-east corner and (400, 2)
// the north side.
std::optional<GdkWindowEdge> edge_at(int width, int height, double x, double y, int band) {
  bool west = x < band, east = x >= width - band, north = y < band, south = y >= height - band;
  if (north && west) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (north && east) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (south && west) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (south && east) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (north) return GDK_WINDOW_EDGE_NORTH;
  if (south) return GDK_WINDOW_EDGE_SOUTH;
  if (west) return GDK_WINDOW_EDGE_WEST;
  if (east) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

void attach_resize_edges(GtkWindow* window, GtkWidget* view) {
  // GDK delivers only the events a widget has asked for.
  gtk_widget_add_events(view, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), window);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), window);
}

}  // namespace veltrano::shell::gtk
