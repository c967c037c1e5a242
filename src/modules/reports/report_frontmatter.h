#pragma once

// The shared vocabulary of a report's front matter: its generation state, the typed reading
// form with its tolerant reader, and the work-capacity records in their YAML and JSON forms.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace mv::core {
struct YamlNode;
}

namespace mv::reports {

// A report without a status is released.
enum class ReportStatus { Generating, Failed, ReadyForReview };

std::string_view status_text(ReportStatus s);
std::optional<ReportStatus> status_from_text(std::string_view text);

struct HoursLimitation {
  bool applies = false;
  std::optional<float> hours_per_day;
  std::optional<float> hours_per_week;
  std::optional<std::string> reason;
  bool operator==(const HoursLimitation&) const = default;
};

struct WorkResumptionDay {
  std::string day;
  float hours = 0;
  std::optional<std::string> note;
  bool operator==(const WorkResumptionDay&) const = default;
};

struct WorkResumption {
  std::vector<WorkResumptionDay> schedule;
  std::optional<float> full_day_hours;
  std::optional<std::string> reason;
  bool operator==(const WorkResumption&) const = default;
};

struct OtherLimitation {
  std::string description;
  std::optional<std::string> reason;
  bool operator==(const OtherLimitation&) const = default;
};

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
};

// The front matter of the report file at `path`; every field absent when the file cannot be
// read as UTF-8, has no front matter, or its front matter is not a valid ReportFrontmatter.
ReportFrontmatter parse_report_frontmatter(const std::filesystem::path& path);
// The same from a whole file text.
ReportFrontmatter report_frontmatter_of_text(std::string_view text);
// The same from the front-matter text alone (the YAML between the "---" lines).
ReportFrontmatter report_frontmatter_of_yaml(std::string_view yaml);

// Work-capacity records from YAML nodes (as in the front matter); none when the node breaks
// the record's rules.
std::optional<HoursLimitation> hours_limitation_from_yaml(const core::YamlNode& node);
std::optional<WorkResumption> work_resumption_from_yaml(const core::YamlNode& node);
std::optional<OtherLimitation> other_limitation_from_yaml(const core::YamlNode& node);

// JSON argument forms: an object (unknown members ignored, a missing required member refused)
// or an array of the member values in declaration order; any number becomes single precision.
std::expected<HoursLimitation, std::string> hours_limitation_from_json(const nlohmann::json& v);
std::expected<WorkResumption, std::string> work_resumption_from_json(const nlohmann::json& v);
std::expected<OtherLimitation, std::string> other_limitation_from_json(const nlohmann::json& v);

// JSON output forms (listings): numbers in the shortest single-precision form, non-finite as
// null, absent fields and an empty schedule without a key.
nlohmann::ordered_json to_json(const HoursLimitation& v);
nlohmann::ordered_json to_json(const WorkResumption& v);
nlohmann::ordered_json to_json(const OtherLimitation& v);

// A single-precision number as the double nearest its shortest decimal form (0.1f → 0.1), so
// that JSON writers print the short form.
double short_float(float v);
// A single-precision number as the front matter writes it: the double-precision value in its
// shortest form (0.1f → 0.10000000149011612, 4 → 4.0), .inf, -.inf or .nan.
std::string yaml_float_text(float v);

}  // namespace mv::reports
