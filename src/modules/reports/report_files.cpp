/*
 * Reads, deletes and renames reports, and deletes and renames the folders above them. Report
 * operations first locate the file with find_report_path and then work in the folder where it was
 * found, while folder operations build their path from the names given. Existence and kind are
 * checked up front to give a precise message. Renames still end in rename_no_replace, so a target
 * that appears after the check is refused with the same "already exists" text instead of being
 * overwritten.
 */
#include "modules/reports/report_files.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include "core/file_state.h"
#include "core/text.h"
#include "core/try.h"
#include "modules/frontmatter/split.h"
#include "modules/reports/layout.h"

namespace mv::reports {

namespace fs = std::filesystem;
using core::MavrelError;

namespace {

// Joining an absolute path with `/` discards everything to its left, so the result stays below
// `root` only for plain single-segment names.
fs::path seg(std::string_view s) { return fs::path(std::string(s)); }

using core::path_exists;
using core::path_is_dir;

// remove_all reports no error for a path that is already gone, so a folder that vanishes after the
// caller's check counts as deleted. An error can come midway, with part of the tree already
// removed.
core::Status remove_tree(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
  if (ec) return core::fail(MavrelError::delete_error(core::io_error_text(ec)));
  return {};
}

// Only a taken target becomes a validation error with the caller's wording; other failures, such
// as missing permission, keep their system error through to_rename_error.
core::Status rename_checked(const fs::path& from, const fs::path& to, std::string exists_message) {
  std::error_code ec = rename_no_replace(from, to);
  if (!ec) return {};
  if (ec == std::errc::file_exists) return core::fail(MavrelError::validation(std::move(exists_message)));
  return core::to_rename_error(ec);
}

}  // namespace

core::Result<std::string> read_report_content(const fs::path& root, std::string_view patient,
                                              std::string_view specialty, std::string_view episode,
                                              std::string_view filename) {
  auto path = find_report_path(root, patient, specialty, episode, filename);
  if (!path) return core::fail(MavrelError::report_not_found(std::string(filename)));
  auto text = MV_TRY(core::read_text_file(*path));
  auto split = frontmatter::split_frontmatter(text);
  // Without front matter the text is returned untouched, outer white space included: "Hello\n"
  // stays as it is, while the same line below a front matter block comes back as "Hello".
  if (!split) return text;
  return std::string(core::trim_white_space(split->body));
}

core::Status delete_report_file(const fs::path& root, std::string_view patient, std::string_view specialty,
                                std::string_view episode, std::string_view filename) {
  auto path = find_report_path(root, patient, specialty, episode, filename);
  if (!path) return core::fail(MavrelError::report_not_found(std::string(filename)));
  // The job file is looked for beside the report that was found. Its removal does not affect the
  // result: the error goes into `ignored`, and only the report's own removal can fail the call.
  fs::path job = path->parent_path() / job_file_name(filename);
  std::error_code ignored;
  if (path_exists(job)) fs::remove(job, ignored);
  std::error_code ec;
  fs::remove(*path, ec);
  if (ec) return core::fail(MavrelError::delete_error(core::io_error_text(ec)));
  return {};
}

core::Status rename_report_file(const fs::path& root, std::string_view patient, std::string_view specialty,
                                std::string_view episode, std::string_view old_name, std::string_view new_name) {
  auto path = find_report_path(root, patient, specialty, episode, old_name);
  if (!path) return core::fail(MavrelError::report_not_found(std::string(old_name)));
  // The target is placed in the folder where the report was found, so a rename never moves it
  // elsewhere.
  fs::path folder = path->parent_path();
  fs::path target = folder / seg(new_name);
  std::string exists = "File " + std::string(new_name) + " already exists";
  // This also refuses a new name equal to the one the file already has, since the file itself is
  // then found.
  if (path_exists(target)) return core::fail(MavrelError::validation(exists));
  if (auto st = rename_checked(*path, target, exists); !st) return st;
  // The job file follows its report, so a retry still finds it under the report's new name.
  fs::path old_job = folder / job_file_name(old_name);
  // The job is touched only after the report's rename succeeded; a refused rename has returned
  // above, with report and job still paired under the old name.
  if (path_exists(old_job)) {
    // A job file already standing under the new name is kept, because this rename does not replace
    // either.
    fs::path new_job = folder / job_file_name(new_name);
    // A failure here leaves the job under the old stem; the report itself has been renamed.
    (void)rename_no_replace(old_job, new_job);
  }
  return {};
}

core::Status delete_patient_folder(const fs::path& root, std::string_view patient) {
  fs::path dir = root / seg(patient);
  // Needed because remove_tree succeeds on a missing path: without it, deleting an unknown person
  // would look like a success.
  if (!path_exists(dir))
    return core::fail(MavrelError::file_not_found("Patient folder '" + std::string(patient) + "' not found"));
  // remove_all deletes a plain file as readily as a folder, so a file of that name is turned away
  // here.
  if (!path_is_dir(dir))
    return core::fail(MavrelError::validation("'" + std::string(patient) + "' is not a directory"));
  return remove_tree(dir);
}

core::Status delete_episode_folder(const fs::path& root, std::string_view patient, std::string_view specialty,
                                   std::string_view episode) {
  // The path comes from episode_dir, the helper report creation also uses, so both refer to the
  // same folder for the same names.
  fs::path dir = episode_dir(root, patient, specialty, episode);
  if (!path_exists(dir))
    return core::fail(MavrelError::file_not_found("Episode folder '" + std::string(episode) +
                                                  "' not found for patient '" + std::string(patient) + "'"));
  if (!path_is_dir(dir))
    return core::fail(MavrelError::validation("'" + std::string(episode) + "' is not a directory"));
  return remove_tree(dir);
}

core::Status rename_patient_folder(const fs::path& root, std::string_view old_name, std::string_view new_name) {
  // Blank names are refused first, since `root / ""` would stand for the vault folder itself.
  // Trimming serves this test only: the folder is looked up and renamed with the names exactly as
  // given.
  if (core::trim_white_space(old_name).empty() || core::trim_white_space(new_name).empty())
    return core::fail(MavrelError::validation("Patient name cannot be empty"));
  fs::path from = root / seg(old_name);
  if (!path_exists(from))
    return core::fail(MavrelError::file_not_found("Patient folder '" + std::string(old_name) + "' not found"));
  if (!path_is_dir(from))
    return core::fail(MavrelError::validation("'" + std::string(old_name) + "' is not a directory"));
  fs::path to = root / seg(new_name);
  std::string exists = "A patient folder named '" + std::string(new_name) + "' already exists";
  // Catches the usual clash before anything is touched; rename_checked gets the same text for a
  // folder created in between.
  if (path_exists(to)) return core::fail(MavrelError::validation(exists));
  return rename_checked(from, to, exists);
}

// The first failing check decides the message, going from the outside in: blank names, the
// specialty folder, the old episode folder and its kind, then the new name. A missing specialty
// folder is thus reported as such and not as a missing episode.
core::Status check_episode_folder_rename(const fs::path& root, std::string_view patient, std::string_view specialty,
                                         std::string_view old_name, std::string_view new_name) {
  if (core::trim_white_space(old_name).empty() || core::trim_white_space(new_name).empty())
    return core::fail(MavrelError::validation("Episode name cannot be empty"));
  fs::path sdir = root / seg(patient) / seg(specialty);
  if (!path_exists(sdir))
    return core::fail(MavrelError::file_not_found("Specialty folder '" + std::string(specialty) +
                                                  "' not found for patient '" + std::string(patient) + "'"));
  fs::path from = sdir / seg(old_name);
  if (!path_exists(from))
    return core::fail(MavrelError::file_not_found("Episode folder '" + std::string(old_name) + "' not found"));
  if (!path_is_dir(from))
    return core::fail(MavrelError::validation("'" + std::string(old_name) + "' is not a directory"));
  if (path_exists(sdir / seg(new_name)))
    return core::fail(
        MavrelError::validation("An episode folder named '" + std::string(new_name) + "' already exists"));
  return {};
}

core::Status rename_episode_folder(const fs::path& root, std::string_view patient, std::string_view specialty,
                                   std::string_view old_name, std::string_view new_name) {
  // The checks run again here even if the caller has just made them, as the folders may have
  // changed since. The rename below still has the last word on a taken name.
  if (auto st = check_episode_folder_rename(root, patient, specialty, old_name, new_name); !st) return st;
  fs::path sdir = root / seg(patient) / seg(specialty);
  return rename_checked(sdir / seg(old_name), sdir / seg(new_name),
                        "An episode folder named '" + std::string(new_name) + "' already exists");
}

}  // namespace mv::reports
