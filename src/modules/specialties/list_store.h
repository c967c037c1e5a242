#pragma once

// Reading the vault's specialties list for the page and storing the list the page edited.

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "modules/specialties/specialty_list.h"

namespace mv::specialties {

// The entries of the vault's list (built-in when there is no file), one marked primary when
// the file marks none. The file is not changed.
core::Result<std::vector<SpecialtyDefinition>> get_specialties_list(const std::optional<std::string>& vault_path);

// Stores the list whole. Refused unless exactly one entry is primary and that entry has
// episodes; every name must be a valid path segment. The old file's top-level other keys are
// carried over when it can be read.
core::Status save_specialties_list(const std::vector<SpecialtyDefinition>& entries,
                                   const std::optional<std::string>& vault_path);

}  // namespace mv::specialties
