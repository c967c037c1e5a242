// Detection of older vault layouts, and their migration to the person-centric layout.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command.h"
#include "modules/migration/run.h"
#include "modules/migration/services.h"
#include "modules/migration/version.h"

namespace mv::commands {

std::vector<lib::Command> migration_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using OptText = std::optional<std::string>;

core::Result<migration::DetectedVaultVersion> detect_vault_version(const lib::App&, OptText vault_path) {
  return migration::detect_vault_version(vault_path);
}

core::Result<migration::MigrationReport> migrate_vault(const lib::App&, OptText vault_path) {
  return migration::run_vault_migration(vault_path, migration::default_services());
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> migration_commands() {
  return {
      lib::command("detect_vault_version", lib::Mode::Task, &detect_vault_version, lib::arg<OptText>("vaultPath")),
      lib::command("migrate_vault", lib::Mode::Task, &migrate_vault, lib::arg<OptText>("vaultPath")),
  };
}

}  // namespace mv::commands
