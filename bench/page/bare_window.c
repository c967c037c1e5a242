// The baseline of the window benchmarks: a GTK window with one web view showing a static page,
// with the program's renderer choice (the buffer-sharing renderer off when there is no render
// node) and its window size, drivable over WebDriver like the program's test build
// (`--automation`). The page lists a sidebar's worth of rows and marks its first painted frame
// on its timeline as "vault-sidebar-shown", as the program's page does.
// Built by the benchmark: cc -O2 bare_window.c $(pkg-config --cflags --libs webkit2gtk-4.1)
#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char* kPage =
    "<!doctype html><html><head><meta charset='utf-8'><title>bare</title>"
    "<style>body{margin:0;font:13px sans-serif}aside{width:288px;height:100vh;overflow:auto;"
    "border-right:1px solid #ddd}div.row{height:28px;line-height:28px;padding-left:12px}</style>"
    "</head><body><aside id='rows'></aside><script>"
    "const rows=document.getElementById('rows');"
    "for(let i=0;i<40;i++){const d=document.createElement('div');d.className='row';"
    "d.dataset.testid='person-node';d.textContent='Person '+i;rows.appendChild(d);}"
    "requestAnimationFrame(()=>setTimeout(()=>performance.mark('vault-sidebar-shown'),0));"
    "</script></body></html>";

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
  for (int i = 1; i < argc; i++)
    if (strcmp(argv[i], "--automation") == 0) automation = 1;
  gtk_init(NULL, NULL);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  WebKitWebContext* context = webkit_web_context_new();
  WebKitWebView* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, NULL));
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  g_object_unref(context);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view, kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
