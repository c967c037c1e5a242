/* A small window that offers the files named on its command line as a drag of
 * "text/uri-list", for the end-to-end drop test: the test drives the pointer with xdotool from
 * this window onto the program's window.
 *
 *   mv-e2e-drag-source [--at X,Y] FILE...
 *
 * The window (titled "mv drag source", 120x80) is placed at X,Y (default 0,0). It prints
 * "ready" once shown, "begin" when a drag starts, and "end <action>" when it ends
 * (action "copy" when the drop was taken, "none" otherwise), one line each, flushed. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static gchar **uris;

static void say(const char *line) {
  fputs(line, stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

static void on_data_get(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data, guint info, guint time,
                        gpointer user) {
  (void)widget, (void)context, (void)info, (void)time, (void)user;
  gtk_selection_data_set_uris(data, uris);
}

static void on_begin(GtkWidget *widget, GdkDragContext *context, gpointer user) {
  (void)widget, (void)context, (void)user;
  say("begin");
}

static void on_end(GtkWidget *widget, GdkDragContext *context, gpointer user) {
  (void)widget, (void)user;
  say(gdk_drag_context_get_selected_action(context) == GDK_ACTION_COPY ? "end copy" : "end none");
}

static gboolean on_shown(gpointer user) {
  (void)user;
  say("ready");
  return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  int x = 0, y = 0, first = 1;
  if (argc > 2 && strcmp(argv[1], "--at") == 0) {
    if (sscanf(argv[2], "%d,%d", &x, &y) != 2) {
      fprintf(stderr, "--at wants X,Y\n");
      return 2;
    }
    first = 3;
  }
  if (first >= argc) {
    fprintf(stderr, "usage: %s [--at X,Y] FILE...\n", argv[0]);
    return 2;
  }
  uris = g_new0(gchar *, argc - first + 1);
  for (int i = first; i < argc; i++) {
    GFile *file = g_file_new_for_commandline_arg(argv[i]);
    uris[i - first] = g_file_get_uri(file);
    g_object_unref(file);
  }

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "mv drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 80);
  gtk_window_move(GTK_WINDOW(window), x, y);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  /* An event box fills the window, so a press anywhere in it starts the drag. */
  GtkWidget *box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetList *targets = gtk_target_list_new(NULL, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
  gtk_drag_source_set_target_list(box, targets);
  gtk_target_list_unref(targets);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_data_get), NULL);
  g_signal_connect(box, "drag-begin", G_CALLBACK(on_begin), NULL);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_end), NULL);

  gtk_widget_show_all(window);
  g_timeout_add(200, on_shown, NULL);
  gtk_main();
  g_strfreev(uris);
  return 0;
}
