#pragma once

// Plain file operations behind the report and folder commands: reading a report's text,
// deleting and renaming a report (its job file goes with it), deleting and renaming person and
// episode folders. Names are single path segments checked by the caller.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/error.h"
#include "core/rename.h"

namespace mv::reports {

using core::rename_no_replace;

// The report's body trimmed of white space when it has front matter, else the whole text.
core::Result<std::string> read_report_content(const std::filesystem::path& root, std::string_view patient,
                                              std::string_view specialty, std::string_view episode,
                                              std::string_view filename);

// Deletes the report and its job file.
core::Status delete_report_file(const std::filesystem::path& root, std::string_view patient, std::string_view specialty,
                                std::string_view episode, std::string_view filename);

// Renames the report within its folder; its job file, when present, follows under the new stem.
core::Status rename_report_file(const std::filesystem::path& root, std::string_view patient, std::string_view specialty,
                                std::string_view episode, std::string_view old_name, std::string_view new_name);

// Deletes a folder with everything in it; links inside are removed, never followed.
core::Status delete_patient_folder(const std::filesystem::path& root, std::string_view patient);
core::Status delete_episode_folder(const std::filesystem::path& root, std::string_view patient,
                                   std::string_view specialty, std::string_view episode);

core::Status rename_patient_folder(const std::filesystem::path& root, std::string_view old_name,
                                   std::string_view new_name);
// The checks of an episode folder rename, in their order, without renaming anything.
core::Status check_episode_folder_rename(const std::filesystem::path& root, std::string_view patient,
                                         std::string_view specialty, std::string_view old_name,
                                         std::string_view new_name);
core::Status rename_episode_folder(const std::filesystem::path& root, std::string_view patient,
                                   std::string_view specialty, std::string_view old_name, std::string_view new_name);

}  // namespace mv::reports
