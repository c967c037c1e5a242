#pragma once

// Two views of one episode's reports folders: the listing of its Markdown reports with a
// summary of each front matter, and the text of its latest consultation.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "modules/reports/report_frontmatter.h"

namespace mv::reports {

struct ReportMetadata {
  std::string filename;
  std::optional<std::string> report_type;
  std::optional<std::string> author_specialty;
  std::optional<std::string> author_name;
  std::optional<std::string> attachment;
  std::optional<ReportStatus> status;
  std::optional<std::string> error;
  std::optional<HoursLimitation> hours_limitation;
  std::optional<WorkResumption> work_resumption;
  std::optional<std::vector<OtherLimitation>> limitations;
  std::optional<std::string> work_capacity_parsed_at;
  static const core::Record<ReportMetadata>& record_spec();
};

// The episode's ".md" reports of "Reports" and "reports" (a name in "Reports" hides the same
// name in "reports"), sorted by file name. Never fails.
std::vector<ReportMetadata> list_episode_reports(const std::filesystem::path& root, std::string_view patient,
                                                 std::string_view specialty, std::string_view episode);

// The greatest file name holding "consultation" (any letter case) in the reports folders,
// read from "## Doctor's Opinion" on, or whole when the heading is missing; none without a
// consultation file. Hidden files (job files among them) are never taken.
core::Result<std::optional<std::string>> latest_consultation_context(const std::filesystem::path& root,
                                                                     std::string_view patient,
                                                                     std::string_view specialty,
                                                                     std::string_view episode);

}  // namespace mv::reports
