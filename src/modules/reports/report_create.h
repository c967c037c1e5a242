#pragma once

// Creating a report file: the episode's Reports folder, a free file name, the front matter
// and body written in one step. Two creations that race for one name in one folder both
// succeed: the file is committed with a rename that never replaces, and a taken name moves
// on to the next counter.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "core/error.h"
#include "modules/reports/report_frontmatter.h"

namespace mv::reports {

struct NewReport {
  std::string id;
  std::string report_type;
  std::string title;
  std::string body;
  std::string patient;
  std::string specialty;
  std::string episode;
  std::optional<std::string> report_date;
  std::optional<std::string> display_filename;
  std::optional<std::string> author_specialty;
  std::optional<std::string> author_name;
  std::optional<std::string> recording;
  std::optional<std::string> attachment;
  std::optional<std::string> error;
  std::optional<std::string> appointment_datetime;
  std::optional<std::string> case_details;
  std::optional<std::string> module;
  std::optional<std::string> prompt_hash;
  std::optional<std::string> model_profile;
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;
  std::optional<ReportStatus> status;
};

// Creates the report; returns the chosen file name.
core::Result<std::string> create_report_file(const std::filesystem::path& root, const NewReport& report);

// The same with a given local time (for tests of the naming rules).
core::Result<std::string> create_report_file_at(const std::filesystem::path& root, const NewReport& report,
                                                const std::tm& local_now);

// The first file name and date_formatted for a report at a local time.
std::string first_report_filename(const NewReport& report, const std::tm& local_now);
std::string report_date_formatted(const NewReport& report, const std::tm& local_now);

// The YAML of the front matter a new report gets (20 keys, absent ones left out).
core::Result<std::string> new_report_frontmatter_yaml(const NewReport& report, const std::string& date_formatted);

}  // namespace mv::reports
