#pragma once

// Person folder names (the person's key in the vault) and the specialty folders that every new
// person folder gets.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"

namespace mv::person {

// "<trimmed name> (<trimmed date of birth>)", or the trimmed name alone without a date.
std::string person_folder_name(std::string_view name, std::string_view date_of_birth);

// "Private <date>" and, when the time part holds digits, " " and up to four of them.
std::string private_consultation_folder_name(std::string_view appointment);

// The name and the part in parentheses of a folder name ending in ")"; otherwise the whole
// name and an empty text.
std::pair<std::string, std::string> split_person_folder_name(std::string_view folder);

// Creates, inside the person folder, the folder of every entry of the vault's specialties
// list marked always-create that does not exist yet. Names that are not a single path
// segment are passed over.
core::Status create_always_create_specialty_folders(const std::filesystem::path& vault_root, std::string_view folder);

}  // namespace mv::person
