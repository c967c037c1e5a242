#include "shell/window_icon.h"

#include <gtk/gtk.h>

#include <array>
#include <cmath>

namespace mv::shell {

namespace {

constexpr int kSize = 32;

// A filled disc in the program's blue with a soft edge.
std::array<guchar, kSize * kSize * 4> icon_pixels() {
  std::array<guchar, kSize * kSize * 4> px{};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double d = std::hypot(x - 15.5, y - 15.5);
      guchar* p = &px[static_cast<std::size_t>((y * kSize + x) * 4)];
      p[0] = 30;
      p[1] = 90;
      p[2] = 160;
      p[3] = d < 14 ? 255 : d < 15 ? 128 : 0;
    }
  return px;
}

}  // namespace

void install_default_window_icon() {
  static const auto pixels = icon_pixels();  // read-only after first use
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kSize, kSize, kSize * 4,
                                             nullptr, nullptr);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
}

}  // namespace mv::shell
