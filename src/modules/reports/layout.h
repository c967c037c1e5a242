#pragma once

// Folder layout of the vault: the names every walker relies on, and the small operations all
// vault code shares (creating the root, finding a report, the clock, job file names, names
// as text).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace mv::reports {

inline constexpr std::string_view kMetaFolder = "_meta";
inline constexpr std::string_view kCasesFolder = "_cases";
inline constexpr std::string_view kPersonFile = "person.md";
inline constexpr std::string_view kPersonJson = "person.json";
inline constexpr std::string_view kPatientJson = "patient.json";
inline constexpr std::string_view kEpisodeFile = "episode.md";
inline constexpr std::string_view kEpisodeLegacyJson = "episode_metadata.json";
inline constexpr std::string_view kReportsFolder = "Reports";
inline constexpr std::string_view kReportsFolderLower = "reports";
inline constexpr std::string_view kRecordingsFolder = "Recordings";
inline constexpr std::string_view kRecordingsFolderLower = "recordings";
inline constexpr std::string_view kFilesFolder = "Files";
inline constexpr std::string_view kFilesFolderLower = "files";
inline constexpr std::string_view kConsultationPrefix = "Consultation_";

// Both names of the reports folder, the capitalised one first.
inline constexpr std::string_view kReportFolders[2] = {kReportsFolder, kReportsFolderLower};

// Creates the vault root with its parents when it cannot be inspected; returns the root.
// DirectoryError "Failed to create reports directory '<root>': <system text>".
core::Result<std::filesystem::path> ensure_vault_dir(const std::filesystem::path& root);

// The episode folder root/patient/specialty/episode.
std::filesystem::path episode_dir(const std::filesystem::path& root, std::string_view patient,
                                  std::string_view specialty, std::string_view episode);

// The vault root of an episode folder made by episode_dir: three levels up.
std::filesystem::path vault_of_episode(const std::filesystem::path& episode_folder);

// The report in "Reports" when anything of that name exists there, else in "reports", else none.
std::optional<std::filesystem::path> find_report_path(const std::filesystem::path& root, std::string_view patient,
                                                      std::string_view specialty, std::string_view episode,
                                                      std::string_view filename);

// The name of a file without its last extension ("a.b.md" → "a.b", ".md" → ".md").
std::string file_stem(std::string_view name);
// Whether the extension after the last "." is exactly "md" (".md" alone has none).
bool has_md_extension(std::string_view name);
// The job file of a report file name: "." + stem + ".job.json".
std::string job_file_name(std::string_view report_filename);

// A file or folder name as text: the name itself when it is valid UTF-8, else with U+FFFD in
// place of every invalid part.
std::string name_text(std::string_view bytes);
// Whether the bytes are valid UTF-8.
bool is_utf8(std::string_view bytes);

// Unicode White_Space trimming and blank test.
std::string_view trim_ws(std::string_view s);
inline bool is_blank(std::string_view s) { return trim_ws(s).empty(); }

}  // namespace mv::reports
