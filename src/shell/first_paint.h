#pragma once

#include <functional>

namespace mv::shell {

class Shell;

// Runs `fn` once on the main thread when the page has loaded and the window has painted it:
// at the first end of the page's load, in an idle moment after the redraw that follows. At
// once when the shell has no view.
void after_first_paint(Shell& shell, std::function<void()> fn);

}  // namespace mv::shell
