// The floor of the window benchmarks: a GTK window with one web view, with the program's renderer
// choice (the buffer-sharing renderer off when there is no render node) and its window size,
// drivable over WebDriver like the program's test build (`--automation`). It shows
// "floor://localhost/<page>" (--page, default index.html), whose files it reads from the folder
// given with --root: the floor page (floor_page.mjs bundled with the program's React) and the
// cached persons list it fetches, or the plain filtered list of the keystroke benchmark.
// Built by the benchmark: cc -O2 bare_window.c $(pkg-config --cflags --libs webkit2gtk-4.1)
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char* root_folder = ".";

static const char* content_type(const char* path) {
  const char* dot = strrchr(path, '.');
  if (dot && strcmp(dot, ".html") == 0) return "text/html";
  if (dot && (strcmp(dot, ".js") == 0 || strcmp(dot, ".mjs") == 0)) return "text/javascript";
  if (dot && strcmp(dot, ".json") == 0) return "application/json";
  return "application/octet-stream";
}

// Serves a file of the root folder, read whole as the program reads its cached list.
static void on_floor_request(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  const char* path = webkit_uri_scheme_request_get_path(request);
  gchar* file = g_build_filename(root_folder, path && *path ? path : "/index.html", NULL);
  gchar* bytes = NULL;
  gsize size = 0;
  GError* error = NULL;
  if (strstr(file, "..") || !g_file_get_contents(file, &bytes, &size, &error)) {
    if (!error) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    g_free(file);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes, (gssize)size, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)size, content_type(file));
  g_object_unref(stream);
  g_free(file);
}

static int has_render_node(void) {
  DIR* d = opendir("/dev/dri");
  if (!d) return 0;
  int found = 0;
  for (struct dirent* e; !found && (e = readdir(d));) {
    if (strncmp(e->d_name, "renderD", 7) != 0) continue;
    char path[300];
    snprintf(path, sizeof path, "/dev/dri/%s", e->d_name);
    found = access(path, R_OK | W_OK) == 0;
  }
  closedir(d);
  return found;
}

static WebKitWebView* on_create_web_view(WebKitAutomationSession* s, gpointer view) {
  (void)s;
  return WEBKIT_WEB_VIEW(view);
}

static void on_automation_started(WebKitWebContext* c, WebKitAutomationSession* session, gpointer view) {
  (void)c;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare-window");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

// The session's end closes the view; the window goes with it, as the program's does.
static void on_view_close(WebKitWebView* view, gpointer window) {
  (void)view;
  gtk_widget_destroy(GTK_WIDGET(window));
}

int main(int argc, char** argv) {
  if (!getenv("WEBKIT_DISABLE_DMABUF_RENDERER") && !has_render_node()) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  int automation = 0;
  const char* page = "index.html";
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--automation") == 0) automation = 1;
    if (strncmp(argv[i], "--root=", 7) == 0) root_folder = argv[i] + 7;
    if (strncmp(argv[i], "--page=", 7) == 0) page = argv[i] + 7;
  }
  gtk_init(NULL, NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 900);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "floor", on_floor_request, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "floor");
  WebKitWebView* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, NULL));
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  g_object_unref(context);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gchar* uri = g_strdup_printf("floor://localhost/%s", page);
  webkit_web_view_load_uri(view, uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
