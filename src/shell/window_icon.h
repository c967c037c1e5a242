#pragma once

namespace mv::shell {

// Gives every window without an icon of its own the program's icon, drawn at the sizes a
// window manager picks from (16 to 128 pixels).
void install_default_window_icon();

}  // namespace mv::shell
