#include "shell/run.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "lib/memory_return.h"
#include "shell/automation.h"
#include "shell/command_line.h"
#include "shell/plugins.h"
#include "shell/renderer_choice.h"
#include "shell/shell.h"
#include "shell/startup_hook.h"
#include "shell/startup_steps.h"

namespace mv::shell {

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  return 101;
}

using PluginInit = std::function<void(ShellCommands&, const AppConfig&)>;

}  // namespace

int run(int argc, char** argv) {
  if (auto answered = answer_command_line(argc, argv, stdout)) return *answered;
  mv::lib::keep_allocator_lean();
  // Before any thread or web process starts: the environment is read by the web view's processes.
  choose_web_renderer();

  // 1-2. The plugins, in this order; each is initialised once the configuration stands.
  std::vector<PluginInit> plugins;
  plugins.emplace_back([](ShellCommands& c, const AppConfig&) { register_opener_plugin(c); });
  plugins.emplace_back([](ShellCommands& c, const AppConfig&) { register_dialog_plugin(c); });
  plugins.emplace_back([](ShellCommands& c, const AppConfig& cfg) { register_updater_plugin(c, cfg.updater); });
  plugins.emplace_back([](ShellCommands& c, const AppConfig&) { register_process_plugin(c); });
  plugins.emplace_back([](ShellCommands& c, const AppConfig&) { register_runner_plugin(c); });

  // 5. The compiled configuration, built on its own thread with an 8 MiB stack.
  auto config = build_config_on_thread(embedded_assets());
  if (!config) {
    if (config.error().thread_failed) return fail(config.error().message);
    std::fprintf(stderr, "%s\n", config.error().message.c_str());
    return fail("building the application configuration failed");
  }

  // The test build's suites point the outside services at their fake servers.
  use_stand_in_update_endpoint(*config);

  // 6. The shell: its core facilities, then the plugins in registration order.
  const bool automation = automation_requested(argc, argv);
  g_set_prgname(config->identifier.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return fail("error while running the application: cannot open the display");
  ShellCommands commands;
  register_core_commands(commands);
  for (const auto& init : plugins) init(commands, *config);

  auto shell = std::make_unique<Shell>(std::move(*config), std::move(commands), automation);
  // 3. The managed state, created empty.
  register_system_audio_state(shell->app());
  use_stand_in_service_addresses(shell->app().state());

  // 7. The main window with the page, then the start-up hook, then the event loop. The command
  // handler is the shell's dispatch into the command table.
  shell->create_main_window();
  if (auto setup = app_setup(*shell); !setup)
    return fail("Failed to setup app: error encountered during setup hook: " + setup.error());
  const int code = shell->run_loop();
  // Nothing of the program runs after the loop: tasks in flight are abandoned where they stand.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace mv::shell
