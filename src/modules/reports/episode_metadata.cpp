/*
 * Loads and saves the metadata record of an episode folder and converts it between YAML, JSON and
 * the struct. The record specs name the keys once, and the conversions work from them. Loading
 * prefers "episode.md"; when only the older JSON file exists, it takes the file lock, parses the
 * JSON and saves it through write_episode_metadata, which removes the JSON file after the new one
 * is written.
 */
#include "modules/reports/episode_metadata.h"

#include <sys/stat.h>

#include "core/file_state.h"
#include "core/record.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/frontmatter/frontmatter.h"
#include "modules/reports/layout.h"

namespace mv::reports {

namespace fs = std::filesystem;

const core::Record<EpisodeReference>& EpisodeReference::record_spec() {
  static const auto spec = core::Record<EpisodeReference>("EpisodeReference", core::Absent::Omit)
                               .required("specialty", &EpisodeReference::specialty)
                               .required("episode", &EpisodeReference::episode)
                               .field("note", &EpisodeReference::note);
  return spec;
}

// A new field has to be named here as well as in the struct; otherwise its key ends up in `extra`
// when a record is read. The spec is built on the first call and shared afterwards.
const core::Record<EpisodeMetadata>& EpisodeMetadata::record_spec() {
  static const auto spec = core::Record<EpisodeMetadata>("EpisodeMetadata", core::Absent::Omit)
                               .required("first_sick_day_date", &EpisodeMetadata::first_sick_day_date)
                               .required("is_preventative", &EpisodeMetadata::is_preventative)
                               .required("patient_info", &EpisodeMetadata::patient_info)
                               .field("case_id", &EpisodeMetadata::case_id)
                               .field("person_id", &EpisodeMetadata::person_id)
                               .field("company_name", &EpisodeMetadata::company_name)
                               .field("closed_date", &EpisodeMetadata::closed_date)
                               .field("references", &EpisodeMetadata::references)
                               .omit_when_empty()
                               .required("created_at", &EpisodeMetadata::created_at)
                               .required("updated_at", &EpisodeMetadata::updated_at)
                               .catch_all(&EpisodeMetadata::extra)
                               .empty_document_as_mapping();
  return spec;
}

std::expected<EpisodeMetadata, std::string> episode_metadata_from_yaml(std::string_view yaml) {
  return core::from_yaml_text<EpisodeMetadata>(yaml);
}

std::expected<EpisodeMetadata, std::string> episode_metadata_from_json_text(std::string_view json) {
  return core::from_json_text<EpisodeMetadata>(json);
}

std::expected<std::string, std::string> episode_metadata_to_yaml(const EpisodeMetadata& md) {
  return core::to_yaml_text(md);
}

namespace {
using core::path_exists;
}  // namespace

// Having neither file is a success with an empty optional, which callers can tell from a record
// that exists but cannot be read. When both files exist, the JSON one is not looked at.
core::Result<std::optional<EpisodeMetadata>> load_episode_metadata(const fs::path& folder) {
  fs::path md_path = folder / std::string(kEpisodeFile);
  if (path_exists(md_path)) {
    auto parsed = MV_TRY(frontmatter::parse_frontmatter<EpisodeMetadata>(md_path));
    return std::optional<EpisodeMetadata>(std::move(parsed.first));
  }
  fs::path json_path = folder / std::string(kEpisodeLegacyJson);
  if (!path_exists(json_path)) return std::optional<EpisodeMetadata>();
  // The conversion writes episode.md: hold its lock so that a concurrent save is not lost.
  auto lock = MV_TRY(frontmatter::FileLock::take(vault_of_episode(folder), md_path));
  // Another process may have converted the record between the first check and taking the lock.
  // Looking again avoids overwriting its newer "episode.md" with the old JSON; the nested call
  // then returns from the first branch.
  if (path_exists(md_path)) return load_episode_metadata(folder);
  auto text = MV_TRY(core::read_text_file(json_path));
  auto record = episode_metadata_from_json_text(text);
  // Returning here leaves the JSON file in place, because it is removed only after a successful
  // write.
  if (!record) return core::fail(core::error_from_json(std::move(record.error())));
  // `lock` lives until the function returns, so it covers both reading the JSON and writing the
  // new file. A failed write fails the load, even though the record was parsed.
  MV_TRY_VOID(write_episode_metadata(folder, *record));
  return std::optional<EpisodeMetadata>(std::move(*record));
}

core::Status write_episode_metadata(const fs::path& folder, const EpisodeMetadata& md) {
  const fs::path vault = vault_of_episode(folder);
  // `folder` must have the form person/specialty/episode: two steps up from P/Surgery/E1 give "P".
  // The check has to come before create_directories, which would otherwise create a missing person
  // folder anew.
  MV_TRY_VOID(core::require_person_folder(vault, folder.parent_path().parent_path().filename().native()));
  if (!path_exists(folder)) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  fs::path md_path = folder / std::string(kEpisodeFile);
  // The older file is removed only once this write has succeeded, so a failure does not cost the
  // only stored record.
  if (auto st = frontmatter::write_frontmatter_file(vault, md_path, md, ""); !st) return st;
  std::error_code ignored;
  // A failed removal is ignored because loading looks at "episode.md" first and a leftover JSON
  // file is then not read.
  fs::remove(folder / std::string(kEpisodeLegacyJson), ignored);
  return {};
}

core::Status save_episode_metadata_at(const fs::path& root, std::string_view patient, std::string_view specialty,
                                      std::string_view episode, const EpisodeMetadata& md) {
  return write_episode_metadata(episode_dir(root, patient, specialty, episode), md);
}

// Turns the empty result into an error for callers that need a record; errors from loading pass
// through as they are.
core::Result<EpisodeMetadata> load_episode_metadata_required(const fs::path& root, std::string_view patient,
                                                             std::string_view specialty, std::string_view episode) {
  auto md = MV_TRY(load_episode_metadata(episode_dir(root, patient, specialty, episode)));
  if (!md) return core::fail(core::MavrelError::file_not_found("Episode metadata not found"));
  return std::move(*md);
}

nlohmann::ordered_json to_json(const EpisodeMetadata& md) { return core::to_json_value(md); }

}  // namespace mv::reports
