// Where the vault lies: the folder the other commands use for a vault path argument, for the
// page's features that hand a real folder to the system (reveal, open, transcribe a stored file).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/vault_path.h"
#include "lib/command.h"

namespace mv::commands {

std::vector<lib::Command> vault_location_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using OptText = std::optional<std::string>;

// The absolute folder for the argument (absent, null or "" → the default vault), without
// creating it. A chosen relative folder is taken from the program's working folder, as the
// commands take it.
core::Result<std::string> resolve_vault_path(const lib::App&, OptText vault_path) {
  auto root = core::resolve_vault_root(vault_path);
  if (!root) return core::fail(std::move(root.error()));
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(*root, ec);
  if (ec) return core::fail(core::error_from_io(ec));
  absolute = absolute.lexically_normal();
  if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return core::path_display(absolute);
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> vault_location_commands() {
  return {
      lib::command("resolve_vault_path", lib::Mode::Task, &resolve_vault_path, lib::arg<OptText>("vaultPath")),
  };
}

}  // namespace mv::commands
