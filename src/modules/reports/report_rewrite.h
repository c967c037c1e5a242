#pragma once

// In-place rewrites of a report's front matter: its generation state, its body, its
// appointment, its work capacity, and the episode line of every report of an episode. Each
// holds the report's file lock from the read to the atomic write, so overlapping rewrites of
// one report (a release meeting a finishing generation) never lose each other's change.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "modules/reports/report_frontmatter.h"

namespace mv::reports {

struct Provenance {
  std::string module;
  std::string prompt_hash;
  std::string model_profile;
};

// Sets or removes status (none: released), sets or clears error, stamps updated_at, stores a
// new body when given and the provenance. Returns true when the front matter did not parse:
// it was then kept verbatim (a line goes to standard error) and only the body was written.
core::Result<bool> update_report_status(const std::filesystem::path& root, std::string_view patient,
                                        std::string_view specialty, std::string_view episode, std::string_view filename,
                                        std::optional<ReportStatus> status, const std::optional<std::string>& error,
                                        const std::optional<std::string>& new_body,
                                        const std::optional<Provenance>& provenance);

// FileWriteError "<action>: this report's YAML frontmatter could not be parsed, …" when the
// flag is set.
core::Status frontmatter_unparseable_error(bool unparseable, std::string_view action);

core::Status replace_report_body(const std::filesystem::path& root, std::string_view patient,
                                 std::string_view specialty, std::string_view episode, std::string_view filename,
                                 std::string_view new_body);

core::Status update_report_appointment(const std::filesystem::path& root, std::string_view patient,
                                       std::string_view specialty, std::string_view episode, std::string_view filename,
                                       const std::optional<std::string>& appointment);

core::Status write_work_capacity(const std::filesystem::path& root, std::string_view patient,
                                 std::string_view specialty, std::string_view episode, std::string_view filename,
                                 const std::optional<HoursLimitation>& hours_limitation,
                                 const std::optional<WorkResumption>& work_resumption,
                                 const std::vector<OtherLimitation>& limitations, std::string_view parsed_at,
                                 const std::optional<std::string>& module,
                                 const std::optional<std::string>& prompt_hash,
                                 const std::optional<std::string>& model_profile);

// Rewrites the "episode:" line of every ".md" report of the episode to the new name.
core::Status retag_episode_reports(const std::filesystem::path& root, std::string_view patient,
                                   std::string_view specialty, std::string_view episode, std::string_view new_episode);

}  // namespace mv::reports
