#pragma once

#include <string_view>

#include "config/identity.h"

// The one window of the program, created when the event loop is ready.
namespace mv::config {

struct WindowSettings {
  std::string_view label;
  std::string_view title;
  std::string_view entry;  // the page document of the embedded assets
  int width;               // inner size in logical pixels
  int height;
  bool center;
  bool resizable;
  bool drag_drop;  // files dropped on the window go to the page as drop events
  // The web view's colour before the page draws (the page's own background, #f1f5f9): the
  // frame the view shows while the page is on its way is then the page's colour, not white.
  unsigned char background_rgb[3];
};

inline constexpr WindowSettings kMainWindow{
    .label = "main",
    .title = kProductName,
    .entry = "index.html",
    .width = 1200,
    .height = 900,
    .center = true,
    .resizable = true,
    .drag_drop = true,
    .background_rgb = {0xf1, 0xf5, 0xf9},
};

// The page's own origin: a custom scheme of the web view, treated as secure and CORS-enabled.
inline constexpr std::string_view kPageScheme = "app";
inline constexpr std::string_view kPageOrigin = "app://localhost";

}  // namespace mv::config
