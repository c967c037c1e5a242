#pragma once

// The link between an episode and a case: the `case_id` of the episode's metadata. Walking a
// person's episodes linked to one case, linking and unlinking one episode, deleting a case.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace mv::reports {
struct EpisodeMetadata;
}

namespace mv::cases {

using EpisodeVisit = std::function<void(const std::string& specialty, const std::string& episode,
                                        const std::filesystem::path& folder, const reports::EpisodeMetadata& md)>;

// Visits every episode of the person folder whose `case_id` equals the case id byte for byte,
// in name order. Folders whose names begin with "_" are no specialties. A person or specialty
// folder that cannot be listed ends the walk with its error; an episode whose metadata cannot
// be read is passed over.
core::Status walk_case_episodes(const std::filesystem::path& person, std::string_view case_id,
                                const EpisodeVisit& visit);

// Clears the link of every episode of the case (a failed write leaves that episode linked).
core::Status unlink_case_episodes(const std::filesystem::path& person, std::string_view case_id);

using OptText = std::optional<std::string>;

core::Status delete_case(const std::string& patient, const std::string& case_id, const OptText& vault_path);
core::Status link_episode_to_case(const std::string& patient, const std::string& specialty, const std::string& episode,
                                  const std::string& case_id, const OptText& vault_path);
core::Status unlink_episode_from_case(const std::string& patient, const std::string& specialty,
                                      const std::string& episode, const OptText& vault_path);

}  // namespace mv::cases
