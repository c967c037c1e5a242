#pragma once

#include <filesystem>
#include <system_error>

namespace mv::core {

// One rename that never replaces what stands at the target: EEXIST when something is there.
// Renames of folders and files that must not overwrite anything go through it.
std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace mv::core
