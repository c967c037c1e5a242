/*
 * Ties episodes to a case through one field, the `case_id` in each episode's metadata, so finding
 * a case's episodes means walking the person's specialty and episode folders. Clearing a whole
 * case is that same walk with a callback that rewrites each match, and deleting a case runs it
 * before the case files are removed. Functions that change metadata take the episode's lock first,
 * then load, alter and write the record while holding it, so a change made by another lock holder
 * is not overwritten with old data.
 */
#include "modules/cases/case_links.h"

#include <system_error>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/cases/case_files.h"
#include "modules/cases/case_ops.h"
#include "modules/cases/fs_ops.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/reports/episode_metadata.h"
#include "modules/reports/layout.h"

namespace mv::cases {

namespace fs = std::filesystem;

namespace {

// Stops at the first name that fails, so the order of the list decides which label the error
// carries: with a bad patient and a bad case id, the error is about the patient.
core::Status check_all(std::initializer_list<std::pair<std::string_view, std::string_view>> names) {
  for (const auto& [value, label] : names) {
    if (auto ok = core::validate_path_segment(value, label); !ok) return ok;
  }
  return {};
}

// Linking, unlinking and clearing a case lock this same path, which is what makes them exclude
// each other on one episode.
fs::path episode_lock_path(const fs::path& folder) { return folder / "episode.md"; }

}  // namespace

core::Status walk_case_episodes(const fs::path& person, std::string_view case_id, const EpisodeVisit& visit) {
  std::vector<std::string> specialties;
  if (auto ec = list_names(person, specialties)) return core::fail(core::error_from_io(ec));
  for (const auto& specialty : specialties) {
    // The person folder also holds "_cases", which must not be walked as a specialty.
    if (specialty.starts_with('_')) continue;
    fs::path specialty_dir = person / specialty;
    if (!is_folder(specialty_dir)) continue;
    std::vector<std::string> episodes;
    if (auto ec = list_names(specialty_dir, episodes)) return core::fail(core::error_from_io(ec));
    for (const auto& episode : episodes) {
      fs::path folder = specialty_dir / episode;
      if (!is_folder(folder)) continue;
      auto md = reports::load_episode_metadata(folder);
      // Two cases end here: the read failed, or the folder has no metadata. Neither may stop the
      // walk, or one bad episode would hide the linked ones after it.
      if (!md || !*md) continue;
      if ((*md)->case_id && *(*md)->case_id == case_id)
        visit(core::path_display(specialty), core::path_display(episode), folder, **md);
    }
  }
  return {};
}

core::Status unlink_case_episodes(const fs::path& person, std::string_view case_id) {
  return walk_case_episodes(
      person, case_id,
      [&](const std::string&, const std::string&, const fs::path& folder, const reports::EpisodeMetadata&) {
        // The metadata handed over by the walk was read without the lock, so it only selects the
        // episode and is not written back.
        auto lock = frontmatter::FileLock::take(reports::vault_of_episode(folder), episode_lock_path(folder));
        if (!lock) return;  // best effort, as the write below
        // Read again under the lock, so that a save made meanwhile is kept.
        auto md = reports::load_episode_metadata(folder);
        // If the episode was unlinked or given to another case since the walk read it, the ids
        // differ and the newer link stays.
        if (!md || !*md || (*md)->case_id != std::optional<std::string>(case_id)) return;
        (*md)->case_id.reset();
        (*md)->updated_at = core::unix_seconds_now();
        (void)reports::write_episode_metadata(folder, **md);
      });
}

core::Status delete_case(const std::string& patient, const std::string& case_id, const OptText& vault_path) {
  if (auto ok = check_all({{patient, "Patient name"}, {case_id, "Case ID"}}); !ok) return ok;
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  fs::path person = root / patient;
  fs::path dir = person / std::string(kCasesFolder);
  fs::path md = case_file(dir, case_id);
  fs::path legacy = legacy_case_file(dir, case_id);
  // Either form of the case file is enough. The test comes before the unlinking, so an unknown id
  // leaves the episodes untouched.
  if (!path_exists(md) && !path_exists(legacy)) return core::fail(case_not_found(case_id, patient));
  // Episodes go first: if the walk fails, the case file is still there and the deletion can be
  // repeated. With the files gone, a second try would stop at "not found" while episodes still
  // named the case.
  if (auto ok = unlink_case_episodes(person, case_id); !ok) return ok;
  // A file already gone is fine; one that stays is a failure, not a deleted case.
  for (const auto& file : {md, legacy}) {
    std::error_code ec;
    fs::remove(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      return core::fail(core::MavrelError::delete_error(core::path_display(file) + ": " + core::io_error_text(ec)));
    }
  }
  return {};
}

core::Status link_episode_to_case(const std::string& patient, const std::string& specialty, const std::string& episode,
                                  const std::string& case_id, const OptText& vault_path) {
  if (auto ok =
          check_all({{patient, "Patient name"}, {specialty, "Specialty"}, {episode, "Episode"}, {case_id, "Case ID"}});
      !ok) {
    return ok;
  }
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  fs::path folder = root / patient / specialty / episode;
  auto lock = MV_TRY(frontmatter::FileLock::take(root, episode_lock_path(folder)));
  auto loaded = MV_TRY(reports::load_episode_metadata(folder));
  reports::EpisodeMetadata md;
  if (loaded) {
    md = std::move(*loaded);
  } else {
    // An episode without metadata gets a new record here. An existing one keeps its `created_at`,
    // and an earlier link is simply replaced, as there is room for one case.
    md.created_at = md.updated_at = core::unix_seconds_now();
  }
  md.case_id = case_id;
  md.updated_at = core::unix_seconds_now();
  return reports::write_episode_metadata(folder, md);
}

core::Status unlink_episode_from_case(const std::string& patient, const std::string& specialty,
                                      const std::string& episode, const OptText& vault_path) {
  if (auto ok = check_all({{patient, "Patient name"}, {specialty, "Specialty"}, {episode, "Episode"}}); !ok) return ok;
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  fs::path folder = root / patient / specialty / episode;
  auto lock = MV_TRY(frontmatter::FileLock::take(root, episode_lock_path(folder)));
  auto loaded = MV_TRY(reports::load_episode_metadata(folder));
  // Without metadata there is no link to clear, so this is a success and no record is created.
  if (!loaded) return {};
  reports::EpisodeMetadata md = std::move(*loaded);
  md.case_id.reset();
  md.updated_at = core::unix_seconds_now();
  return reports::write_episode_metadata(folder, md);
}

}  // namespace mv::cases
