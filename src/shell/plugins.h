#pragma once

#include "shell/app_config.h"
#include "shell/shell_commands.h"

// The shell's plugins and its own core commands. Each adds its commands under
// "<plugin>:<command>"; the page reaches them only through the permission grant.
namespace mv::shell {

void register_opener_plugin(ShellCommands& commands);  // opener:open_url, opener:reveal_item_in_dir
void register_dialog_plugin(ShellCommands& commands);  // dialog:open, save, message, ask, confirm
void register_updater_plugin(ShellCommands& commands, const UpdaterSettings& settings);
void register_process_plugin(ShellCommands& commands);  // process:restart
void register_runner_plugin(ShellCommands& commands);   // shell:open
void register_core_commands(ShellCommands& commands);   // app:*, event:*, path:join, window:title

}  // namespace mv::shell
