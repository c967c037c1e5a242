#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace mv::core {

// The application's data folder: $XDG_DATA_HOME (else $HOME/.local/share) joined with the
// application identifier. Neither usable → AppDataError "unknown path". Nothing is created.
Result<std::filesystem::path> app_data_dir();

// The application's cache folder, for what can be rebuilt: $XDG_CACHE_HOME (else $HOME/.cache)
// joined with the application identifier. Neither usable → AppDataError "unknown path".
Result<std::filesystem::path> app_cache_dir();

// The vault root a command works in. Absent or empty → the default vault, "reports" inside the
// data folder. Otherwise the value unchanged (not made absolute, not created), unless one of
// its components ("/" and "\" both separate) is exactly ".." or it holds a NUL character:
// ValidationError.
Result<std::filesystem::path> resolve_vault_root(const std::optional<std::string>& vault_path);

// Refuses a name that cannot stand as one path segment: empty → "<label> cannot be empty";
// holding "..", "/", "\" or NUL, or exactly "." → "<label> contains invalid path characters".
Status validate_path_segment(std::string_view value, std::string_view label);

// FileNotFound "Patient folder '<patient>' not found" unless `vault`/`patient` is a folder (links
// followed). The writes that change what a person already has check it and create nothing
// without it, so that a person removed meanwhile is never brought back by a late write.
Status require_person_folder(const std::filesystem::path& vault, std::string_view patient);

// The path as text for messages, with U+FFFD for bytes that are not UTF-8.
std::string path_display(const std::filesystem::path& path);

}  // namespace mv::core
