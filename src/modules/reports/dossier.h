#pragma once

// The documents of a person gathered as text for a question to a language model: one report,
// one episode with the episodes it refers to, one specialty with the correspondence written
// by it and filed elsewhere, or everything the person has.

#include <filesystem>
#include <functional>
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
  static const core::Record<DossierEntry>& record_spec();
};

core::Result<std::vector<DossierEntry>> build_dossier_context(
    const std::filesystem::path& root, std::string_view patient, const std::optional<std::string>& specialty,
    const std::optional<std::string>& episode, const std::optional<std::string>& filename, bool include_references);

// The text with the report's section header ("[Medical history]", "[Clinical correspondence
// from …]") and a blank line in front, or unchanged when the report has none.
std::string dossier_section_text(const ReportFrontmatter& fm, std::string_view text);

// One company link of a person as the organisation scope reads it.
struct ScopeLink {
  std::string name;
  std::optional<std::string> department;
};
// The company links of a person folder; none when it holds no person record.
using ScopePersonLoader = std::function<core::Result<std::optional<std::vector<ScopeLink>>>(
    const std::filesystem::path& root, const std::string& folder)>;

// For every person linked to the company (or a department of it, and with `include_sub`
// the departments beneath), the latest report of each episode of the primary specialty whose
// file name dates it inside the window (bounds compared as "%Y%m%d" text, "-" removed; absent
// bounds: a year ago and today).
core::Result<std::vector<DossierEntry>> dossier_by_scope(const std::filesystem::path& root, const std::string& company,
                                                         const std::optional<std::string>& department,
                                                         bool include_sub_departments,
                                                         const std::optional<std::string>& from_date,
                                                         const std::optional<std::string>& to_date,
                                                         const ScopePersonLoader& load_links,
                                                         const std::string& primary_specialty);

}  // namespace mv::reports
