#pragma once

// The built-in specialties used while a vault has no list file, the choice between file and
// built-in list, and the vault's primary specialty (the default wherever a request names no
// specialty).

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "modules/specialties/specialty_list.h"

namespace mv::specialties {

inline constexpr std::string_view kDefaultPrimarySpecialty = "Occupational Medicine";

// `<vault root>/_meta/specialties.json`
std::filesystem::path specialties_file(const std::filesystem::path& vault_root);

// A new list of the twenty built-in specialties.
SpecialtiesList builtin_specialties();

// The list a command works with: the file when it exists (read and parse failures are
// errors), else the built-in list. Nothing is written.
core::Result<SpecialtiesList> load_specialties_list(const std::filesystem::path& vault_root);

// Marks one entry primary when none is: the first named exactly "Occupational Medicine",
// else the first with episodes, else none.
void ensure_primary_specialty(SpecialtiesList& list);

// The name of the vault's primary specialty; never fails. A file that cannot be read or
// parsed, a list without a primary entry, and a primary name that is not a valid path
// segment all give "Occupational Medicine".
std::string primary_specialty_name(const std::filesystem::path& vault_root);

}  // namespace mv::specialties
