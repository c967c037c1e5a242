#pragma once

// What stands at a path, following links; a path that cannot be looked at counts as absent.

#include <filesystem>

namespace mv::core {

bool path_exists(const std::filesystem::path& p);
bool path_is_dir(const std::filesystem::path& p);

}  // namespace mv::core
