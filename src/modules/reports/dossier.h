#pragma once

// The documents of a person gathered as text for a question to a language model: one report,
// one episode with the episodes it refers to, one specialty with the correspondence written
// by it and filed elsewhere, or everything the person has.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "modules/reports/report_frontmatter.h"

namespace mv::reports {

struct DossierEntry {
  std::string path;     // patient/specialty/episode/<report folder>/<file name>
  std::string content;  // the text, with its headers
  bool operator==(const DossierEntry&) const = default;
};

core::Result<std::vector<DossierEntry>> build_dossier_context(const std::filesystem::path& root,
                                                              std::string_view patient,
                                                              const std::optional<std::string>& specialty,
                                                              const std::optional<std::string>& episode,
                                                              const std::optional<std::string>& filename,
                                                              bool include_references);

// The text with the report's section header ("[Medical history]", "[Clinical correspondence
// from …]") and a blank line in front, or unchanged when the report has none.
std::string dossier_section_text(const ReportFrontmatter& fm, std::string_view text);

nlohmann::ordered_json to_json(const DossierEntry& e);

}  // namespace mv::reports
