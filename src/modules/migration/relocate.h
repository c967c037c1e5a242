#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "modules/migration/log.h"

namespace mv::migration {

// Person folder name → the company folders its patient folders came from, in handling order.
using PersonCompanies = std::map<std::string, std::vector<std::string>>;

inline constexpr std::string_view kOccupationalMedicine = "Occupational Medicine";

// "19800101 - Sample Person" → "Sample Person (1980-01-01)"; a name already in person form
// ("… (…)") and any other name stay unchanged.
std::string legacy_person_folder_name(std::string_view name);

// A folder that can be a patient: a legacy patient folder name or a person folder name.
bool is_patient_folder_name(std::string_view name);

// Moves a company's patient folder to the vault root under its person folder name, or merges
// its episode folders into the person folder already there; then gathers the episodes into
// "Occupational Medicine". Records the company for the person first.
core::Status relocate_patient_folder(const std::filesystem::path& root, const std::string& company,
                                     const std::filesystem::path& patient_path, const std::string& patient_name,
                                     PersonCompanies& map, const Log& log);

core::Status merge_episode_folders(const std::filesystem::path& source, const std::filesystem::path& person,
                                   const Log& log);

core::Status move_episodes_into_occupational_medicine(const std::filesystem::path& person);

}  // namespace mv::migration
