#pragma once

// A person's case files: "<person>/_cases/<id>.md" (front matter = the record, body = the
// notes), older vaults "<id>.json", converted to the Markdown form when first read.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "modules/cases/case_record.h"

namespace mv::cases {

inline constexpr std::string_view kCasesFolder = "_cases";

// The case folder of a person: checks the patient name ("Patient name"), resolves the vault
// root, requires the person folder (FileNotFound "Patient folder '<patient>' not found") and,
// with `create`, makes "_cases" when it is missing.
core::Result<std::filesystem::path> cases_dir(std::string_view patient, const std::optional<std::string>& vault_path,
                                              bool create);

// The vault root of a case folder made by cases_dir: "<vault>/<person>/_cases".
std::filesystem::path vault_of_cases_dir(const std::filesystem::path& dir);

std::filesystem::path case_file(const std::filesystem::path& dir, std::string_view id);
std::filesystem::path legacy_case_file(const std::filesystem::path& dir, std::string_view id);

// The case of that id; none when it has neither file. A legacy file whose id is its file
// name's stem is converted to the Markdown form on the way.
core::Result<std::optional<CaseDefinition>> read_case(const std::filesystem::path& dir, std::string_view id);

// Stores the record as the case file of its id and removes the legacy file of that id.
core::Status write_case(const std::filesystem::path& dir, const CaseDefinition& c);
// The same under another file name (a file whose stored id differs from its name keeps it).
core::Status write_case_as(const std::filesystem::path& dir, std::string_view file_id, const CaseDefinition& c);

// "case_" and eight lower-case hexadecimal digits of the system's random source.
core::Result<std::string> new_case_id();

// Every readable case of the folder, newest first; files that cannot be read are left out.
core::Result<std::vector<CaseDefinition>> list_cases(const std::filesystem::path& dir);

}  // namespace mv::cases
