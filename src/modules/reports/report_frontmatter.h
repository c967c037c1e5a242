#pragma once

// The shared vocabulary of a report's front matter: its generation state, the typed reading
// form with its tolerant reader, and the work-capacity records (in the front matter as YAML,
// as command arguments and in listings as JSON).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"

namespace mv::reports {

// A report without a status is released.
enum class ReportStatus { Generating, Failed, ReadyForReview };

}  // namespace mv::reports

template <>
struct mv::core::EnumTexts<mv::reports::ReportStatus> {
  static constexpr std::string_view texts[] = {"generating", "failed", "ready_for_review"};
};

namespace mv::reports {

// Absent fields are not written; a number is single precision, written in YAML as its exact
// double value and in JSON in its shortest form (null when not finite). In YAML each record is
// a mapping only; as a JSON argument it may also be the array of its member values.
struct HoursLimitation {
  bool applies = false;
  std::optional<float> hours_per_day;
  std::optional<float> hours_per_week;
  std::optional<std::string> reason;
  bool operator==(const HoursLimitation&) const = default;
  static const core::Record<HoursLimitation>& record_spec();
};

struct WorkResumptionDay {
  std::string day;
  float hours = 0;
  std::optional<std::string> note;
  bool operator==(const WorkResumptionDay&) const = default;
  static const core::Record<WorkResumptionDay>& record_spec();
};

struct WorkResumption {
  std::vector<WorkResumptionDay> schedule;  // an empty schedule is not written
  std::optional<float> full_day_hours;
  std::optional<std::string> reason;
  bool operator==(const WorkResumption&) const = default;
  static const core::Record<WorkResumption>& record_spec();
};

struct OtherLimitation {
  std::string description;
  std::optional<std::string> reason;
  bool operator==(const OtherLimitation&) const = default;
  static const core::Record<OtherLimitation>& record_spec();
};

// Unknown keys are passed over.
struct ReportFrontmatter {
  std::optional<std::string> type;
  std::optional<std::string> author_specialty;
  std::optional<std::string> author_name;
  std::optional<std::string> attachment;
  std::optional<ReportStatus> status;
  std::optional<std::string> error;
  std::optional<std::string> title;
  std::optional<std::string> appointment_datetime;
  std::optional<std::uint64_t> created_at;
  std::optional<HoursLimitation> hours_limitation;
  std::optional<WorkResumption> work_resumption;
  std::optional<std::vector<OtherLimitation>> limitations;
  std::optional<std::string> work_capacity_parsed_at;
  bool operator==(const ReportFrontmatter&) const = default;
  static const core::Record<ReportFrontmatter>& record_spec();
};

// The front matter of the report file at `path`; every field absent when the file cannot be
// read as UTF-8, has no front matter, or its front matter is not a valid ReportFrontmatter.
ReportFrontmatter parse_report_frontmatter(const std::filesystem::path& path);
// The same from a whole file text.
ReportFrontmatter report_frontmatter_of_text(std::string_view text);
// The same from the front-matter text alone (the YAML between the "---" lines).
ReportFrontmatter report_frontmatter_of_yaml(std::string_view yaml);

}  // namespace mv::reports
