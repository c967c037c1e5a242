// Detection of older vault layouts, and their migration to the person-centric layout.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command.h"
#include "modules/migration/version.h"

namespace mv::commands {

std::vector<lib::Command> migration_commands();

namespace {

using OptText = std::optional<std::string>;

lib::Reply detect_vault_version(const lib::App&, OptText vault_path) {
  auto v = migration::detect_vault_version(vault_path);
  if (!v) return core::fail(std::move(v.error()));
  return nlohmann::json(migration::to_json(*v));
}

}  // namespace

std::vector<lib::Command> migration_commands() {
  return {
      lib::command("detect_vault_version", lib::Mode::Task, &detect_vault_version, lib::arg<OptText>("vaultPath")),
  };
}

}  // namespace mv::commands
