/*
 * Turns files dragged over the web view into events for the page. Motion emits "drag-enter" once
 * and then "drag-over"; a drop first only requests the URI list, and "drag-drop" with the paths
 * follows when that data arrives. One DropState, shared by the four handlers, carries the pointer
 * position and whether a drag is inside. Drags that offer no URI list stay with the view's other
 * handlers.
 */
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/shell.h"
#include "shell/view_setup.h"

namespace mv::shell {

namespace {

struct DropState {
  Shell* shell;
  bool inside = false;
  double x = 0, y = 0;
};

// Gives the URI type that the drag source offers and the widget accepts, or GDK_NONE when there is
// none.
GdkAtom uri_list_target(GtkWidget* widget, GdkDragContext* context) {
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(list, 0);
  GdkAtom target = gtk_drag_dest_find_target(widget, context, list);
  gtk_target_list_unref(list);
  return target;
}

// GTK counts in logical pixels and the page is sent device pixels: at scale 2, (10, 20) becomes
// (20, 40).
nlohmann::json position(GtkWidget* widget, double x, double y) {
  const int scale = gtk_widget_get_scale_factor(widget);
  return {{"x", x * scale}, {"y", y * scale}};
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  if (uri_list_target(widget, context) == GDK_NONE) return FALSE;  // not files: the page handles it
  auto* st = static_cast<DropState*>(data);
  st->x = x;
  st->y = y;
  st->shell->emit(st->inside ? "drag-over" : "drag-enter", {{"position", position(widget, x, y)}});
  st->inside = true;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* st = static_cast<DropState*>(data);
  if (!st->inside || uri_list_target(widget, context) == GDK_NONE) return;
  st->inside = false;
  st->shell->emit("drag-leave", nullptr);
  // Handlers that would run after this one do not see the leave of a file drag.
  g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  GdkAtom target = uri_list_target(widget, context);
  if (target == GDK_NONE) return FALSE;
  auto* st = static_cast<DropState*>(data);
  // Kept for on_data, which runs later and reports this point instead of its own coordinates.
  st->x = x;
  st->y = y;
  gtk_drag_get_data(widget, context, target, time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
  auto* st = static_cast<DropState*>(data);
  gchar** uris = gtk_selection_data_get_uris(selection);
  if (uris == nullptr) return;  // not a file list: leave it to the web view
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  for (gchar** u = uris; *u != nullptr; ++u) {
    // Null for a URI that is not a local file, such as a web address; it is skipped, so the list
    // can end up empty.
    if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  st->inside = false;
  st->shell->emit("drag-drop", {{"paths", paths}, {"position", position(widget, st->x, st->y)}});
  // Success, but FALSE for deletion: the source keeps its files.
  gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace

void connect_file_drop(Shell& shell) {
  auto* st = new DropState{&shell};  // lives as long as the view
  GtkWidget* view = GTK_WIDGET(shell.view());
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), st);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), st);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), st);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), st);
  // Ties the state's life to the view. Connect a view only once: setting this key again would
  // delete the state the first handlers still use.
  g_object_set_data_full(G_OBJECT(view), "mv-drop-state", st, [](gpointer p) { delete static_cast<DropState*>(p); });
}

}  // namespace mv::shell
