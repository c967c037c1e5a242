/*
 * Lists and deletes the files directly inside a specialty or consultation folder. Each public
 * entry checks its names as path segments, gets the folder path from specialty_folder or
 * consultation_folder, and passes it to list_folder_files or remove_file. Listing also clears away
 * temporary files that interrupted writes left in the folder, which is why it needs the vault root
 * as well as the folder.
 */
#include "modules/specialties/file_listing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text.h"
#include "core/vault_path.h"
#include "modules/frontmatter/write_leftovers.h"
#include "modules/specialties/consultation_folders.h"

namespace mv::specialties {

namespace fs = std::filesystem;

namespace {

// Closes the directory stream on every way out, including the early error returns. It cannot be
// copied, as two owners would close the same stream twice; a null stream is left alone.
class Dir {
 public:
  explicit Dir(DIR* d) : d_(d) {}
  ~Dir() {
    if (d_ != nullptr) ::closedir(d_);
  }
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  DIR* get() const { return d_; }

 private:
  DIR* d_;
};

// Removes one file, never a folder.
core::Status remove_file(const fs::path& target) {
  // unlink removes a link itself, not the file it points to, and fails on a folder, so no test for
  // a folder is needed.
  if (::unlink(target.c_str()) != 0) return core::fail(core::error_from_errno(errno));
  return {};
}

}  // namespace

core::Result<std::vector<std::string>> list_folder_files(const fs::path& vault, const fs::path& folder) {
  Dir dir(::opendir(folder.c_str()));
  if (dir.get() == nullptr) return core::fail(core::error_from_errno(errno));
  std::vector<std::string> names;
  for (;;) {
    // readdir gives null both at the end and on failure, and only a changed errno marks the
    // failure, so it has to be cleared before each call.
    errno = 0;
    dirent* e = ::readdir(dir.get());
    if (e == nullptr) {
      if (errno != 0) return core::fail(core::error_from_errno(errno));
      break;
    }
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // A write's temporary file is never a user's file; one that no write owns any more goes.
    if (frontmatter::is_write_leftover_name(name)) {
      // This comes ahead of the filters below, which would pass over a name with a leading dot
      // without clearing it away.
      frontmatter::remove_stale_write_leftover(vault, folder, name);
      continue;
    }
    struct stat st;
    // The flag 0 follows links: a link to a regular file is listed, while folders, links to
    // nothing and entries deleted since readdir are skipped.
    if (::fstatat(::dirfd(dir.get()), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!core::is_valid_utf8(name) || name.starts_with('.')) continue;
    names.emplace_back(name);
  }
  // readdir promises no order. The sort compares bytes, so "B.pdf" comes before "a.pdf".
  std::sort(names.begin(), names.end());
  return names;
}

core::Result<std::vector<std::string>> get_specialty_files(const std::optional<std::string>& vault_path,
                                                           std::string_view patient, std::string_view specialty_name) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(specialty_name, "Specialty name"); !ok) return std::unexpected(ok.error());
  auto folder = specialty_folder(vault_path, patient, specialty_name);
  if (!folder) return std::unexpected(folder.error());
  // Going up twice drops the specialty and the person and leaves the vault root.
  return list_folder_files(folder->parent_path().parent_path(), *folder);  // <vault>/<person>/<specialty>
}

core::Result<std::vector<std::string>> get_consultation_files(const std::optional<std::string>& vault_path,
                                                              std::string_view patient, std::string_view specialty,
                                                              std::string_view episode, std::string_view consultation) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(specialty, "Specialty"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(episode, "Episode"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(consultation, "Consultation"); !ok) return std::unexpected(ok.error());
  auto folder = consultation_folder(vault_path, patient, specialty, episode, consultation);
  if (!folder) return std::unexpected(folder.error());
  // A consultation without a folder has no files to list; for a missing specialty folder
  // get_specialty_files gives an error instead.
  if (!path_exists(*folder)) return std::vector<std::string>{};
  // <vault>/<person>/<specialty>/<episode>/<consultation>
  return list_folder_files(folder->parent_path().parent_path().parent_path().parent_path(), *folder);
}

core::Status delete_specialty_file(const std::optional<std::string>& vault_path, std::string_view patient,
                                   std::string_view specialty_name, std::string_view filename) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return ok;
  if (auto ok = core::validate_path_segment(specialty_name, "Specialty name"); !ok) return ok;
  if (auto ok = core::validate_path_segment(filename, "Filename"); !ok) return ok;
  auto folder = specialty_folder(vault_path, patient, specialty_name);
  if (!folder) return std::unexpected(folder.error());
  fs::path target = *folder / std::string(filename);
  // Gives an error that names file, person and specialty; a file that vanishes after this test is
  // reported with unlink's own error.
  if (!path_exists(target))
    return core::fail(core::MavrelError::file_not_found("File '" + std::string(filename) + "' not found in " +
                                                        std::string(patient) + "/" + std::string(specialty_name)));
  return remove_file(target);
}

core::Status delete_consultation_file(const std::optional<std::string>& vault_path, std::string_view patient,
                                      std::string_view specialty, std::string_view episode,
                                      std::string_view consultation, std::string_view filename) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return ok;
  if (auto ok = core::validate_path_segment(specialty, "Specialty"); !ok) return ok;
  if (auto ok = core::validate_path_segment(episode, "Episode"); !ok) return ok;
  if (auto ok = core::validate_path_segment(consultation, "Consultation"); !ok) return ok;
  if (auto ok = core::validate_path_segment(filename, "Filename"); !ok) return ok;
  auto folder = consultation_folder(vault_path, patient, specialty, episode, consultation);
  if (!folder) return std::unexpected(folder.error());
  fs::path target = *folder / std::string(filename);
  // consultation_folder does not look at the disk, so a missing consultation folder ends here too,
  // reported as a missing file.
  if (!path_exists(target))
    return core::fail(core::MavrelError::file_not_found("File '" + std::string(filename) + "' not found"));
  return remove_file(target);
}

}  // namespace mv::specialties
