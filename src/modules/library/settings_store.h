#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"

namespace mv::library {

// The vault root's "_meta" folder, created with its parents when missing.
core::Result<std::filesystem::path> ensure_meta_dir(const std::optional<std::string>& vault_path);

// "_meta/settings.json" of a vault root.
std::filesystem::path settings_path(const std::filesystem::path& root);

// The stored settings text unchanged, or none when the vault has no settings file.
core::Result<std::optional<std::string>> load_settings(const std::optional<std::string>& vault_path);

// Stores a settings document (JSON text of any value): provider keys blanked, keys sorted,
// two-space indentation, written atomically.
core::Status save_settings(const std::string& settings_data, const std::optional<std::string>& vault_path);

// Blanks every non-empty string "apiKey" of llm.credentials.<provider>, except the Ollama
// entry (its key field holds the local server's address).
void strip_settings_api_keys(nlohmann::json& document);

// Blanks the keys of a stored settings file: 2 when there is no file, 0 when nothing needed
// blanking (the file keeps its bytes), 1 when it was rewritten.
core::Result<int> redact_settings_api_keys(const std::filesystem::path& root);

}  // namespace mv::library
