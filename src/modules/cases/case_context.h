#pragma once

// The documents of every episode linked to one case, gathered for a question about the case.

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/record.h"

namespace mv::cases {

// One document: where it lies relative to the person folder ("S/E/name" or
// "S/E/Consultation_x/name") and its text (a Markdown body, or "[File: name]").
struct CaseContextDocument {
  std::string path;
  std::string content;
  static const core::Record<CaseContextDocument>& record_spec();
};

core::Result<std::vector<CaseContextDocument>> get_case_context(const std::string& patient, const std::string& case_id,
                                                                const std::optional<std::string>& vault_path);

}  // namespace mv::cases
