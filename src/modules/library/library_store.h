#pragma once

#include <optional>
#include <string>

#include "core/error.h"

namespace mv::library {

// Stores the page's library document: snippets and templates as item files, the rest in
// "_meta/library.json". Saves and loads of one vault run one at a time.
core::Status save_library(const std::string& library_data, const std::optional<std::string>& vault_path);

// The library document as compact JSON text with the item folders' snippets and templates,
// or none when the vault holds no library. Splits an older single-file library once.
core::Result<std::optional<std::string>> load_library(const std::optional<std::string>& vault_path);

}  // namespace mv::library
