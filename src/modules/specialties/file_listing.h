#pragma once

// Listing the loose files of a specialty folder or a consultation, and deleting one of them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace mv::specialties {

// Names of the regular files (links followed) directly in `folder` whose names are UTF-8 and
// do not begin with ".", in byte order. The writers' temporary files are left out, and those
// that no running write owns are removed (under the locks of `vault`, the vault root that
// holds the folder).
core::Result<std::vector<std::string>> list_folder_files(const std::filesystem::path& vault,
                                                         const std::filesystem::path& folder);

core::Result<std::vector<std::string>> get_specialty_files(const std::optional<std::string>& vault_path,
                                                           std::string_view patient, std::string_view specialty_name);
core::Result<std::vector<std::string>> get_consultation_files(const std::optional<std::string>& vault_path,
                                                              std::string_view patient, std::string_view specialty,
                                                              std::string_view episode, std::string_view consultation);
core::Status delete_specialty_file(const std::optional<std::string>& vault_path, std::string_view patient,
                                   std::string_view specialty_name, std::string_view filename);
core::Status delete_consultation_file(const std::optional<std::string>& vault_path, std::string_view patient,
                                      std::string_view specialty, std::string_view episode,
                                      std::string_view consultation, std::string_view filename);

}  // namespace mv::specialties
