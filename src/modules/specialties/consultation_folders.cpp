/*
 * Builds the paths of specialty and consultation folders below the vault root, and creates or
 * renames the folders. The functions that create or rename a named folder check the names as path
 * segments before they resolve the root and join the path; specialty_folder and
 * consultation_folder leave that check to their callers. Both work from the folder names alone, so
 * renaming the folder is all it takes to move a consultation to another date.
 */
#include "modules/specialties/consultation_folders.h"
#include "core/file_state.h"
#include "core/rename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/vault_path.h"
#include "modules/specialties/builtin.h"

namespace mv::specialties {

namespace fs = std::filesystem;
using core::MavrelError;

namespace {

// Appending an absolute path would replace the base, so `name` has to be a checked single segment.
fs::path join(fs::path base, std::string_view name) { return base /= fs::path(std::string(name)); }

// Checks the form alone, not the calendar: ten characters, digits except for dashes at positions 4
// and 7. "2024-05-01" passes; "2024-5-1" fails on its length of 8.
bool is_date_form(std::string_view d) {
  if (d.size() != 10) return false;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (i == 4 || i == 7) {
      if (d[i] != '-') return false;
    } else if (d[i] < '0' || d[i] > '9') {
      return false;
    }
  }
  return true;
}

}  // namespace

using core::path_exists;

core::Status ensure_folder(const fs::path& p) {
  // Anything under the name counts as present, even a plain file; a caller that needs a folder has
  // to look for itself, as create_consultation does.
  if (path_exists(p)) return {};
  std::error_code ec;
  // A folder that another call creates after the test is no error: create_directories then leaves
  // `ec` clear.
  fs::create_directories(p, ec);
  if (ec) return core::fail(core::error_from_io(ec));
  return {};
}

core::Result<fs::path> specialty_folder(const std::optional<std::string>& vault_path, std::string_view patient,
                                        std::string_view specialty) {
  auto root = core::resolve_vault_root(vault_path);
  if (!root) return std::unexpected(root.error());
  fs::path person = join(*root, patient);
  // The outer folder is tested first, so the error names the person when both are missing.
  if (!path_exists(person))
    return core::fail(MavrelError::file_not_found("Patient folder '" + std::string(patient) + "' not found"));
  fs::path folder = join(person, specialty);
  if (!path_exists(folder))
    return core::fail(MavrelError::file_not_found("Specialty folder '" + std::string(specialty) +
                                                  "' not found for patient '" + std::string(patient) + "'"));
  return folder;
}

// Succeeds for folders that do not exist; the only error it returns is that of a vault root that
// does not resolve.
core::Result<fs::path> consultation_folder(const std::optional<std::string>& vault_path, std::string_view patient,
                                           std::string_view specialty, std::string_view episode,
                                           std::string_view consultation) {
  auto root = core::resolve_vault_root(vault_path);
  if (!root) return std::unexpected(root.error());
  return join(join(join(join(*root, patient), specialty), episode), consultation);
}

core::Status create_specialty_folder(const std::optional<std::string>& vault_path, std::string_view patient,
                                     std::string_view specialty_name) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return ok;
  if (auto ok = core::validate_path_segment(specialty_name, "Specialty name"); !ok) return ok;
  auto root = core::resolve_vault_root(vault_path);
  if (!root) return std::unexpected(root.error());
  fs::path person = join(*root, patient);
  // ensure_folder creates missing parents, so without this test a mistyped patient would get a new
  // person folder.
  if (!path_exists(person))
    return core::fail(MavrelError::file_not_found("Patient folder '" + std::string(patient) + "' not found"));
  auto list = load_specialties_list(*root);
  if (!list) return std::unexpected(list.error());
  bool listed = false;
  // The comparison is exact, letter case included: "lab" does not match "Lab".
  for (const auto& s : list->specialties) listed = listed || s.name == specialty_name;
  if (!listed)
    return core::fail(MavrelError::validation("'" + std::string(specialty_name) + "' is not a valid specialty"));
  return ensure_folder(join(person, specialty_name));
}

core::Result<std::string> create_consultation(const std::optional<std::string>& vault_path, std::string_view patient,
                                              std::string_view specialty, std::string_view episode,
                                              std::string_view consultation_date) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(specialty, "Specialty"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(episode, "Episode"); !ok) return std::unexpected(ok.error());
  // The prefix goes on first, so the check covers the complete folder name, such as
  // "Consultation_2024-05-01".
  std::string name = std::string(kConsultationPrefix) + std::string(consultation_date);
  if (auto ok = core::validate_path_segment(name, "Consultation"); !ok) return std::unexpected(ok.error());
  auto root = core::resolve_vault_root(vault_path);
  if (!root) return std::unexpected(root.error());
  fs::path target = join(join(join(join(*root, patient), specialty), episode), name);
  struct stat st;
  // stat follows links, so a link to a folder is accepted too. When stat fails, for whatever
  // reason, ensure_folder below decides.
  if (::stat(target.c_str(), &st) == 0) {
    // A file under the folder's name would make every later note save and upload fail:
    // report it now instead of handing the page a consultation that cannot be used.
    if (!S_ISDIR(st.st_mode)) return core::fail(core::error_from_errno(EEXIST));
    return name;
  }
  if (auto ok = ensure_folder(target); !ok) return std::unexpected(ok.error());
  return name;
}

core::Result<std::string> rename_consultation(const std::optional<std::string>& vault_path, std::string_view patient,
                                              std::string_view specialty, std::string_view episode,
                                              std::string_view consultation, std::string_view new_date) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(specialty, "Specialty"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(episode, "Episode"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(consultation, "Consultation"); !ok) return std::unexpected(ok.error());
  if (!is_date_form(new_date))
    return core::fail(MavrelError::validation("Invalid date '" + std::string(new_date) + "': expected YYYY-MM-DD"));
  std::string name = std::string(kConsultationPrefix) + std::string(new_date);
  // Keeping the same date succeeds without touching the disk; further down, the consultation's own
  // folder would count as the taken name.
  if (name == consultation) return name;
  auto root = core::resolve_vault_root(vault_path);
  if (!root) return std::unexpected(root.error());
  fs::path episode_folder = join(join(join(*root, patient), specialty), episode);
  fs::path from = join(episode_folder, consultation);
  fs::path to = join(episode_folder, name);
  if (!path_exists(from))
    return core::fail(MavrelError::file_not_found("Consultation folder '" + std::string(consultation) + "' not found"));
  // Built once because the name can turn out to be taken at two points: at the test below and at
  // the rename itself.
  MavrelError taken =
      MavrelError::validation("A consultation for " + std::string(new_date) + " already exists in this episode");
  if (path_exists(to)) return core::fail(taken);
  // No-replace rename: a folder that appeared under the new name in the meantime is kept.
  if (auto ec = core::rename_no_replace(from, to)) {
    if (ec == std::errc::file_exists) return core::fail(taken);
    return std::unexpected(core::to_rename_error(ec).error());
  }
  return name;
}

}  // namespace mv::specialties
