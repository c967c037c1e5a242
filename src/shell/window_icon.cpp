#include "shell/window_icon.h"

#include <gtk/gtk.h>

#include "shell/icon_pixels.h"

namespace mv::shell {

void install_default_window_icon() {
  GList* icons = nullptr;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    const auto pixels = icon_pixels(size);
    // The pixel buffer is only borrowed; the copy owns its own.
    GdkPixbuf* view =
        gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4, nullptr, nullptr);
    icons = g_list_append(icons, gdk_pixbuf_copy(view));
    g_object_unref(view);
  }
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace mv::shell
