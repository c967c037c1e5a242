#pragma once

// Specialty folders and consultation folders of a person. A consultation is a folder
// "Consultation_<date>" inside an episode folder; its name is its whole record.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/file_state.h"

namespace mv::specialties {

inline constexpr std::string_view kConsultationPrefix = "Consultation_";

using core::path_exists;

// The existing folder `<vault>/<patient>/<specialty>`; FileNotFound naming the missing person
// folder, or the specialty and the person. The names are checked by the caller.
core::Result<std::filesystem::path> specialty_folder(const std::optional<std::string>& vault_path,
                                                     std::string_view patient, std::string_view specialty);

// `<vault>/<patient>/<specialty>/<episode>/<consultation>`, without looking at the disk.
core::Result<std::filesystem::path> consultation_folder(const std::optional<std::string>& vault_path,
                                                        std::string_view patient, std::string_view specialty,
                                                        std::string_view episode, std::string_view consultation);

// Creates `<vault>/<patient>/<specialtyName>` for a name of the vault's list.
core::Status create_specialty_folder(const std::optional<std::string>& vault_path, std::string_view patient,
                                     std::string_view specialty_name);

// Creates the consultation folder of a date (with its missing parents) or accepts the one
// already there; gives its name.
core::Result<std::string> create_consultation(const std::optional<std::string>& vault_path, std::string_view patient,
                                              std::string_view specialty, std::string_view episode,
                                              std::string_view consultation_date);

// Moves a consultation to the date `new_date` (YYYY-MM-DD) by renaming its folder, never onto
// an existing one; gives the new name.
core::Result<std::string> rename_consultation(const std::optional<std::string>& vault_path, std::string_view patient,
                                              std::string_view specialty, std::string_view episode,
                                              std::string_view consultation, std::string_view new_date);

// Creates the folder and its missing parents unless something exists there already.
core::Status ensure_folder(const std::filesystem::path& p);

}  // namespace mv::specialties
