#pragma once

namespace mv::shell {

// Builds and runs the desktop program; returns the process's exit code: 0 when the window is
// closed, the menu's exit item is chosen or the page restarts the program, 101 for a failure
// while starting. "--help" and "--version" are answered without a window; other arguments
// are read only by the test build (automation).
int run(int argc, char** argv);

}  // namespace mv::shell
