/*
 * Runs the start-up steps in a fixed order, menu first, so a menu error returns before any
 * clean-up or cloud task has begun.
 */
#include "shell/startup_hook.h"

#include "shell/app_menu.h"
#include "shell/shell.h"
#include "shell/startup_steps.h"

namespace mv::shell {

std::expected<void, std::string> app_setup(Shell& shell) {
  if (auto menu = install_app_menu(shell); !menu) return menu;
  startup_sweep_recordings(shell.app());
  startup_recover_default_vault(shell);
  mv::lib::App handle = shell.app();  // the task keeps its own copy
  startup_cloud_registration(handle);
  return {};
}

}  // namespace mv::shell
