#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/record.h"
#include "modules/migration/services.h"

namespace mv::migration {

struct MigrationReport {
  bool success = true;
  std::uint32_t patients_migrated = 0;
  std::uint32_t companies_migrated = 0;
  std::uint32_t todos_migrated = 0;
  std::string message;
  static const core::Record<MigrationReport>& record_spec();
};

// Turns a company-centric vault into the person-centric layout. Problems with single items
// are reported through `services.log` and passed over; a problem that would leave the vault
// inconsistent stops the run with its error (nothing is undone).
core::Result<MigrationReport> run_vault_migration(const std::optional<std::string>& vault_path,
                                                  const Services& services);

}  // namespace mv::migration
