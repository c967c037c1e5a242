#pragma once

// An episode's metadata record, stored as the front matter of "episode.md" in the episode
// folder (older vaults: "episode_metadata.json", converted on first read).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/value.h"

namespace mv::core {
template <class T>
class Record;
}

namespace mv::reports {

struct EpisodeReference {
  std::string specialty;
  std::string episode;
  std::optional<std::string> note;
  bool operator==(const EpisodeReference&) const = default;
  static const core::Record<EpisodeReference>& record_spec();
};

struct EpisodeMetadata {
  std::string first_sick_day_date;
  bool is_preventative = false;
  std::string patient_info;
  std::optional<std::string> case_id;
  std::optional<std::string> person_id;
  std::optional<std::string> company_name;
  std::optional<std::string> closed_date;
  std::vector<EpisodeReference> references;
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;
  // Keys of the stored record that no field takes, by key.
  std::map<std::string, core::Value> extra;
  bool operator==(const EpisodeMetadata&) const = default;
  static const core::Record<EpisodeMetadata>& record_spec();
};

// The record of the episode folder; none when it has neither file. Converts the older JSON
// form to "episode.md" on the way.
core::Result<std::optional<EpisodeMetadata>> load_episode_metadata(const std::filesystem::path& folder);
// Writes "episode.md" (creating the specialty and episode folders when missing) and removes the
// older file. FileNotFound "Patient folder '<person>' not found" when the person folder is gone.
core::Status write_episode_metadata(const std::filesystem::path& folder, const EpisodeMetadata& md);
core::Status save_episode_metadata_at(const std::filesystem::path& root, std::string_view patient,
                                      std::string_view specialty, std::string_view episode, const EpisodeMetadata& md);
// FileNotFound "Episode metadata not found" when the episode has none.
core::Result<EpisodeMetadata> load_episode_metadata_required(const std::filesystem::path& root,
                                                             std::string_view patient, std::string_view specialty,
                                                             std::string_view episode);

// The record as the page receives it: keys in field order, the other keys last.
nlohmann::ordered_json to_json(const EpisodeMetadata& md);

// The YAML mapping and the JSON form of the record, as stored.
std::expected<EpisodeMetadata, std::string> episode_metadata_from_yaml(std::string_view yaml);
std::expected<EpisodeMetadata, std::string> episode_metadata_from_json_text(std::string_view json);
std::expected<std::string, std::string> episode_metadata_to_yaml(const EpisodeMetadata& md);

}  // namespace mv::reports
