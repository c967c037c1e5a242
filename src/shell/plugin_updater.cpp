#include "shell/plugins.h"

namespace mv::shell {

// The self-updater: check, download (with minisign verification against settings.pubkey) and
// install, for the page under "updater:<operation>". Its operations are added here by the
// updater's own code; until then the page's calls are answered as unknown commands.
void register_updater_plugin(ShellCommands& commands, const UpdaterSettings& settings) {
  (void)commands;
  (void)settings;
}

}  // namespace mv::shell
