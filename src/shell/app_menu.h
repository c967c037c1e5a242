#pragma once

#include <expected>
#include <string>

namespace mv::shell {

class Shell;

// Builds the application menu (File: "Exit Mavrel Vuvod"; Edit: Undo, Redo, separator, Cut,
// Copy, Paste, Select All acting on the page; Help: "About Mavrel Vuvod") and installs it on
// the main window. Fails with the first step that cannot be made.
std::expected<void, std::string> install_app_menu(Shell& shell);

}  // namespace mv::shell
