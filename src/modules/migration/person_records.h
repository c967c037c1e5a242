#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "modules/migration/relocate.h"
#include "modules/migration/services.h"

namespace mv::migration {

// One "employed", active link per company name, in order.
nlohmann::json employed_company_links(const std::vector<std::string>& companies);

// A new person record for a folder: name and date of birth from the folder name.
nlohmann::json new_person_record(const std::string& folder, nlohmann::json companies);

core::Status write_migrated_person_records(const std::filesystem::path& root, const PersonCompanies& map,
                                           const Services& services);
core::Status add_missing_person_records(const std::filesystem::path& root, const Services& services);
void create_always_create_folders(const std::filesystem::path& person, const Services& services);

}  // namespace mv::migration
