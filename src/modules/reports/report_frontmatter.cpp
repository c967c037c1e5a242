/*
 * Ties the keys of a report's front matter to struct members and reads them tolerantly. Each
 * record_spec is a table of key names and member pointers, and the front matter's table has
 * members that are themselves such records. Reading runs from path to text to YAML, and each stage
 * can stop early with a ReportFrontmatter that has no field set. Callers therefore get no error
 * and cannot tell a missing file from a report without known keys.
 */
#include "modules/reports/report_frontmatter.h"

#include "core/text.h"
#include "modules/frontmatter/split.h"

namespace mv::reports {

// The table is a function-local static: it is built on the first call, with initialisation that is
// safe across threads, and later calls return the same object. `applies` is a plain bool with no
// absent state, so it is required, while the optional members go through `field`.
const core::Record<HoursLimitation>& HoursLimitation::record_spec() {
  static const auto spec = core::Record<HoursLimitation>("HoursLimitation", core::Absent::Omit)
                               .required("applies", &HoursLimitation::applies)
                               .field("hours_per_day", &HoursLimitation::hours_per_day)
                               .field("hours_per_week", &HoursLimitation::hours_per_week)
                               .field("reason", &HoursLimitation::reason)
                               .yaml_mapping_only();
  return spec;
}

// `hours` is required although the struct defaults it to 0, so a day given without hours is not
// taken for a day of zero hours.
const core::Record<WorkResumptionDay>& WorkResumptionDay::record_spec() {
  static const auto spec = core::Record<WorkResumptionDay>("WorkResumptionDay", core::Absent::Omit)
                               .required("day", &WorkResumptionDay::day)
                               .required("hours", &WorkResumptionDay::hours)
                               .field("note", &WorkResumptionDay::note)
                               .yaml_mapping_only();
  return spec;
}

// omit_when_empty and yaml_null_as_absent qualify the field named just before them, `schedule`, so
// they must stay directly behind it. It is a plain vector, with emptiness as its only way to say
// "absent".
const core::Record<WorkResumption>& WorkResumption::record_spec() {
  static const auto spec = core::Record<WorkResumption>("WorkResumption", core::Absent::Omit)
                               .field("schedule", &WorkResumption::schedule)
                               .omit_when_empty()
                               .yaml_null_as_absent()
                               .field("full_day_hours", &WorkResumption::full_day_hours)
                               .field("reason", &WorkResumption::reason)
                               .yaml_mapping_only();
  return spec;
}

const core::Record<OtherLimitation>& OtherLimitation::record_spec() {
  static const auto spec = core::Record<OtherLimitation>("OtherLimitation", core::Absent::Omit)
                               .required("description", &OtherLimitation::description)
                               .field("reason", &OtherLimitation::reason)
                               .yaml_mapping_only();
  return spec;
}

// All members are optional, so a front matter with none of these keys is still valid. The strings
// are the keys found in existing files: changing one makes the value in those files an unknown
// key, which is passed over. Creation also writes keys not listed here, such as `id` and
// `patient`.
const core::Record<ReportFrontmatter>& ReportFrontmatter::record_spec() {
  static const auto spec = core::Record<ReportFrontmatter>("ReportFrontmatter", core::Absent::Omit)
                               .field("type", &ReportFrontmatter::type)
                               .field("author_specialty", &ReportFrontmatter::author_specialty)
                               .field("author_name", &ReportFrontmatter::author_name)
                               .field("attachment", &ReportFrontmatter::attachment)
                               .field("status", &ReportFrontmatter::status)
                               .field("error", &ReportFrontmatter::error)
                               .field("title", &ReportFrontmatter::title)
                               .field("appointment_datetime", &ReportFrontmatter::appointment_datetime)
                               .field("created_at", &ReportFrontmatter::created_at)
                               .field("hours_limitation", &ReportFrontmatter::hours_limitation)
                               .field("work_resumption", &ReportFrontmatter::work_resumption)
                               .field("limitations", &ReportFrontmatter::limitations)
                               .field("work_capacity_parsed_at", &ReportFrontmatter::work_capacity_parsed_at)
                               .yaml_mapping_only();
  return spec;
}

// A front matter that does not read as the record (broken YAML, a field of the wrong kind, a
// repeated key) reads as one without any field: the listings still show the report.
ReportFrontmatter report_frontmatter_of_yaml(std::string_view yaml) {
  // The error is dropped and nothing is kept of a partly good text: if `created_at` holds a word
  // instead of a number, `title` and `status` come back absent too.
  return core::from_yaml_text<ReportFrontmatter>(yaml).value_or(ReportFrontmatter{});
}

ReportFrontmatter report_frontmatter_of_text(std::string_view text) {
  auto split = frontmatter::split_frontmatter(text);
  if (!split) return {};
  return report_frontmatter_of_yaml(split->frontmatter);
}

// A file that is missing or cannot be read gives the same empty result, so one bad file does not
// stop a caller that walks many.
ReportFrontmatter parse_report_frontmatter(const std::filesystem::path& path) {
  auto text = core::read_text_file(path);
  if (!text) return {};
  return report_frontmatter_of_text(*text);
}

}  // namespace mv::reports
