#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/record.h"

namespace mv::migration {

// At least 12 bytes: eight ASCII digits, then " - ", then a name ("19800101 - Sample Person").
bool is_legacy_patient_folder_name(std::string_view name);

// The folder holds a folder whose name does not start with "_".
bool has_non_meta_subfolder(const std::filesystem::path& folder);
// The folder holds a folder with a legacy patient folder name.
bool has_legacy_patient_folders(const std::filesystem::path& folder);

// A folder at the vault root that detection and migration both treat as an old company folder:
// one holding "company.json" and no person file, or one holding neither "person.json" nor
// "patient.json" that has legacy patient folders (a "person.md" next to them does not make it a
// person folder: those folders were never moved out). The name's "_" rule is the caller's.
bool is_company_folder(const std::filesystem::path& folder);

struct DetectedVaultVersion {
  std::uint32_t version = 0;
  std::string description;
  static const core::Record<DetectedVaultVersion>& record_spec();
};

// The layout version of a vault: 0 nothing, 1 the old company-centric layout, 2 person-centric
// (or the number in "_meta/vault_version.json"). Reads only.
core::Result<DetectedVaultVersion> detect_vault_version(const std::optional<std::string>& vault_path);

// "_meta/vault_version.json" with {"version": 2}.
core::Status write_version_file(const std::filesystem::path& root);

}  // namespace mv::migration
