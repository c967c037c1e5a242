#include <string>

#include "shell/plugins.h"
#include "shell/shell.h"

namespace mv::shell {

void register_process_plugin(ShellCommands& commands) {
  // Starts the program again from its own executable, then ends this process with code 0.
  // Exiting without a restart is not offered to the page.
  commands["process:restart"] = [](Shell& shell, const nlohmann::json&, const ShellReply& reply) {
    gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
    if (exe == nullptr) {
      reply(false, std::string("could not find the program's executable"));
      return;
    }
    gchar* argv[] = {exe, nullptr};
    GError* error = nullptr;
    const bool started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
    g_free(exe);
    if (!started) {
      std::string text = error ? error->message : "could not restart";
      if (error) g_error_free(error);
      reply(false, text);
      return;
    }
    shell.quit(0);
  };
}

}  // namespace mv::shell
