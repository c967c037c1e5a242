// The page's settings and library documents in the vault, and export files at places the
// user picks.

#include <optional>
#include <string>
#include <vector>

#include "lib/command.h"
#include "modules/library/export_file.h"
#include "modules/library/library_store.h"
#include "modules/library/settings_store.h"

namespace mv::commands {

std::vector<lib::Command> config_storage_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using OptText = std::optional<std::string>;

core::Result<std::optional<std::string>> load_settings(const lib::App&, OptText vault_path) {
  return library::load_settings(vault_path);
}

core::Status save_settings(const lib::App&, std::string settings_data, OptText vault_path) {
  return library::save_settings(settings_data, vault_path);
}

core::Result<std::optional<std::string>> load_library(const lib::App&, OptText vault_path) {
  return library::load_library(vault_path);
}

core::Status save_library(const lib::App&, std::string library_data, OptText vault_path) {
  return library::save_library(library_data, vault_path);
}

core::Status write_export_file(const lib::App&, std::string path, std::string content) {
  return library::write_export_file(path, content);
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> config_storage_commands() {
  using lib::arg;
  using lib::Mode;
  return {
      lib::command("load_settings", Mode::Task, &load_settings, arg<OptText>("vaultPath")),
      lib::command("save_settings", Mode::Task, &save_settings, arg<std::string>("settingsData"),
                   arg<OptText>("vaultPath")),
      lib::command("load_library", Mode::Task, &load_library, arg<OptText>("vaultPath")),
      lib::command("save_library", Mode::Task, &save_library, arg<std::string>("libraryData"),
                   arg<OptText>("vaultPath")),
      lib::command("write_export_file", Mode::MainThread, &write_export_file, arg<std::string>("path"),
                   arg<std::string>("content")),
  };
}

}  // namespace mv::commands
