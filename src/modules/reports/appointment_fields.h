#pragma once

// The front-matter fields the calendar takes from a report, read as the report's front-matter
// record reads them. Most reports' front matters are lines of "key: value" at the margin with a
// scalar on each; those are read here line by line, and only the others go through the YAML
// parser, which costs far more than the rest of a report's share of the calendar's walk.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "modules/reports/report_frontmatter.h"

namespace mv::reports {

struct AppointmentFields {
  std::optional<ReportStatus> status;
  std::optional<std::string> type;
  std::optional<std::string> title;
  std::optional<std::string> appointment_datetime;
  std::optional<std::uint64_t> created_at;
  bool operator==(const AppointmentFields&) const = default;
};

// The fields as report_frontmatter_of_yaml gives them: all absent when the front matter does
// not read as a ReportFrontmatter.
AppointmentFields appointment_fields_of_yaml(std::string_view yaml);

// The same without the YAML parser, for a front matter whose every line is empty or
// "key: value" with the key at the margin (letters, digits, "_") and the value on its line: a
// plain scalar, or a quoted one without escapes, of printable characters other than a tab.
// None for any other front matter, and for one that names a field of a nested record.
std::optional<AppointmentFields> read_flat_appointment_fields(std::string_view yaml);

// The keys of ReportFrontmatter as the line reader knows them: the kind of value it reads for
// each, or that it leaves the front matter to the parser.
enum class FlatFieldKind : std::uint8_t { Text, Status, Unsigned, Parser };
struct FlatField {
  std::string_view key;
  FlatFieldKind kind;
};
std::span<const FlatField> flat_report_fields();

}  // namespace mv::reports
