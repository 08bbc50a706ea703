#pragma once

#include <gtk/gtk.h>

#include <optional>

namespace veltrano::shell::gtk {

// A frameless window has no border to grab, so the web view's outer band of
// this width acts as one: the cursor shows the edge and a primary press there
// starts a resize from it.
constexpr int RESIZE_BAND_PX = 5;

// The edge or corner under a point of a width x height area, if any.
std::optional<GdkWindowEdge> edge_at(int width, int height, double x, double y, int band = RESIZE_BAND_PX);

// Adds the band to a frameless, resizable window whose only child is `view`.
void attach_resize_edges(GtkWindow* window, GtkWidget* view);

}  // namespace veltrano::shell::gtk
