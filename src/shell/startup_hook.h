#pragma once

#include <expected>
#include <string>

namespace mv::shell {

class Shell;

// The start-up hook, run once on the main thread right after the main window was created:
// the menu, the sweep of leftover recordings, the recovery of the default vault (started after
// the first paint, off the main thread), and the cloud start-up task. Only the menu can make it
// fail.
std::expected<void, std::string> app_setup(Shell& shell);

}  // namespace mv::shell
