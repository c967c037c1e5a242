#pragma once

// Copies of files from the user's disk into a person's specialty folder, a consultation or
// an episode's "Attachments" folder, named after the local date and the source's own name.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "modules/specialties/time_stamps.h"

namespace mv::specialties {

// Copies `source_path` into `folder` under "<date>_<name>" or the first free numbered name,
// never replacing anything; gives the chosen name. `default_name` stands for a source
// without a usable file name. Only a regular file can be a source.
core::Result<std::string> copy_into_folder(const std::filesystem::path& folder, std::string_view source_path,
                                           std::string_view default_name, const LocalTime& now);

core::Result<std::string> upload_specialty_file(const std::optional<std::string>& vault_path, std::string_view patient,
                                                std::string_view specialty_name, std::string_view source_path,
                                                const LocalTime& now);
core::Result<std::string> upload_consultation_file(const std::optional<std::string>& vault_path,
                                                   std::string_view patient, std::string_view specialty,
                                                   std::string_view episode, std::string_view consultation,
                                                   std::string_view source_path, const LocalTime& now);
core::Result<std::string> upload_episode_attachment(const std::optional<std::string>& vault_path,
                                                    std::string_view patient, std::string_view specialty,
                                                    std::string_view episode, std::string_view source_path,
                                                    const LocalTime& now);

}  // namespace mv::specialties
