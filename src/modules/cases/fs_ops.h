#pragma once

// File-system steps shared by the case and move operations: existence tests that follow
// links, sorted folder listings, renames that never replace a target, and removals.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_state.h"
#include "core/rename.h"

namespace mv::cases {

using core::path_exists;
inline bool is_folder(const std::filesystem::path& p) { return core::path_is_dir(p); }
bool is_file(const std::filesystem::path& p);

// The names of a folder's entries, sorted by their bytes. The error of opening the folder, or
// of reading an entry, is given back with nothing listed.
std::error_code list_names(const std::filesystem::path& dir, std::vector<std::string>& names);

using core::rename_no_replace;

}  // namespace mv::cases
