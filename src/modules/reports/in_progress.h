#pragma once

// The list of unreleased reports (those whose front matter carries a status) across the
// vault, with whether a failed generation can be retried and the organisation data the page
// needs for reply deadlines.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "modules/reports/report_frontmatter.h"

namespace mv::reports {

struct InProgressReport {
  std::string patient;
  std::string specialty;
  std::string episode;
  std::string filename;
  ReportStatus status = ReportStatus::Generating;
  std::optional<std::string> error;
  std::optional<std::string> title;
  std::optional<std::string> report_type;
  std::optional<std::string> company;
  std::optional<std::string> arbodienst;
  std::optional<std::string> appointment_datetime;
  std::optional<std::uint64_t> created_at;
  std::optional<std::uint32_t> deadline_hours;
  bool can_retry = false;
  bool operator==(const InProgressReport&) const = default;
  // The JSON form of to_json (written by hand there, for speed), as the page is told it.
  static const core::Record<InProgressReport>& record_spec();
};

// Every report with a status, sorted by file name descending, then person ascending (stable).
// Never fails; a root that does not exist gives an empty list. Only front matters that name a
// status are parsed, and each report is read only up to its front matter's closing line.
std::vector<InProgressReport> scan_unreleased_reports(const std::filesystem::path& root, unsigned threads = 0);

// The organisation data of one person and of the register, as the annotation needs them.
struct CompanyLinkFacts {
  std::string name;
  std::string relationship = "employed";
  bool active = true;
};
struct OrganisationFacts {
  std::string name;
  bool refers_through_arbodienst = false;  // referral_type arbodienst
  std::optional<std::string> referral_agency_name;
  std::uint32_t deadline_hours = 48;  // the effective reply deadline of the organisation
};
struct AnnotationSources {
  // The person's company links; none when the person has no record or it cannot be loaded.
  std::function<std::optional<std::vector<CompanyLinkFacts>>(const std::filesystem::path& root,
                                                             const std::string& patient)>
      person_companies;
  // The organisation register in register order; empty when it cannot be read.
  std::function<std::vector<OrganisationFacts>(const std::filesystem::path& root)> organisations;
};

// Fills company, arbodienst and deadline_hours of every item in place.
void annotate_in_progress_reports(const std::filesystem::path& root, std::vector<InProgressReport>& items,
                                  const AnnotationSources& sources);

nlohmann::ordered_json to_json(const InProgressReport& r);
// The compact text of `to_json(r)` as a JSON value writes it (keys in name order).
void write_json(std::string& out, const InProgressReport& r);

}  // namespace mv::reports
