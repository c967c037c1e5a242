#include "shell/window_icon.h"

#include <gtk/gtk.h>

#include "shell/icon_pixels.h"

namespace mv::shell {

namespace {

constexpr int kSize = 32;

}  // namespace

void install_default_window_icon() {
  static const auto pixels = icon_pixels(kSize);  // read-only after first use
  GdkPixbuf* icon =
      gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kSize, kSize, kSize * 4, nullptr, nullptr);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
}

}  // namespace mv::shell
