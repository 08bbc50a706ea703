/*
 * Shows a modal error dialog and blocks in a nested loop until the user closes it; GTK must
 * already be initialized.
 */
#include "shell/gtk/startup_refusal.h"

#include <gtk/gtk.h>

namespace veltrano::shell::gtk {

void show_startup_refusal(const std::string& title, const std::string& headline, const std::string& detail) {
  // The texts go through "%s" so that a percent sign in them is not read as a format.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", headline.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  // Pending events are handled afterwards so that the dialog really leaves the screen, even if no
  // main loop follows.
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace veltrano::shell::gtk
