#pragma once

namespace mv::shell {

// Gives every window without an icon of its own the program's default icon: 32 × 32 pixels,
// 8-bit RGBA, held as raw pixels.
void install_default_window_icon();

}  // namespace mv::shell
