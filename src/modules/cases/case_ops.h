#pragma once

// The case operations behind the page's commands: creating, listing and updating a person's
// cases.

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "modules/cases/case_record.h"

namespace mv::cases {

using OptText = std::optional<std::string>;

core::Result<CaseDefinition> create_case(const std::string& patient, const std::string& label, const OptText& notes,
                                         const OptText& vault_path);
core::Result<std::vector<CaseDefinition>> get_cases(const std::string& patient, const OptText& vault_path);
core::Result<CaseDefinition> update_case(const std::string& patient, const std::string& case_id, const OptText& label,
                                         const OptText& notes, const OptText& vault_path);

// FileNotFound "Case '<id>' not found for patient '<patient>'".
core::MavrelError case_not_found(const std::string& case_id, const std::string& patient);

}  // namespace mv::cases
