#include "shell/first_paint.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

#include "shell/shell.h"

namespace mv::shell {

namespace {

struct Waiting {
  std::function<void()> fn;
  gulong handler = 0;
  bool loaded = false;
};

gboolean run_idle(gpointer data) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(data));
  guarded("the start-up after the first paint", *fn);
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* waiting = static_cast<Waiting*>(data);
  waiting->loaded = true;
  g_signal_handler_disconnect(view, waiting->handler);  // frees `waiting` through its closure
}

}  // namespace

void after_first_paint(Shell& shell, std::function<void()> fn) {
  WebKitWebView* view = shell.view();
  if (view == nullptr) {
    fn();
    return;
  }
  auto* waiting = new Waiting{std::move(fn)};
  // The closure's end (at the disconnect, or when the view goes) hands the work to an idle
  // moment below the redraw's priority; a view gone before its load ended runs nothing.
  waiting->handler = g_signal_connect_data(
      view, "load-changed", G_CALLBACK(on_load_changed), waiting,
      [](gpointer data, GClosure*) {
        std::unique_ptr<Waiting> w(static_cast<Waiting*>(data));
        if (!w->loaded) return;
        g_idle_add_full(G_PRIORITY_LOW, run_idle, new std::function<void()>(std::move(w->fn)), nullptr);
      },
      GConnectFlags(0));
}

}  // namespace mv::shell
