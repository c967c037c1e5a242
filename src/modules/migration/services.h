#pragma once

// What the migration needs of the organisation register, the person files and the
// specialties list, as functions over the records' JSON forms. `default_services()` wires
// them to the modules that own those records; tests may put doubles in their place.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "modules/migration/log.h"

namespace mv::migration {

struct Services {
  // The register as a list of `CompanyMetadata` JSON objects.
  std::function<core::Result<std::vector<nlohmann::json>>(const std::filesystem::path& root)> load_companies;
  std::function<core::Status(const std::filesystem::path& root, const std::vector<nlohmann::json>& companies)>
      save_companies;
  // An old "company.json" read as a `CompanyMetadata` (defaults filled in); the error is the
  // JSON reader's text.
  std::function<std::expected<nlohmann::json, std::string>(std::string_view text)> parse_company_json;
  // The person record of a folder as `PersonMetadata` JSON; none when the folder has no person file.
  std::function<core::Result<std::optional<nlohmann::json>>(const std::filesystem::path& root,
                                                            const std::string& folder)>
      load_person;
  std::function<core::Status(const std::filesystem::path& root, const std::string& folder,
                             const nlohmann::json& record)>
      write_person_file;
  // The built-in specialties list as the JSON form of "_meta/specialties.json".
  std::function<nlohmann::ordered_json()> builtin_specialties;
  Log log;
};

Services default_services();

// The names of the built-in specialties with `alwaysCreate`, in list order.
std::vector<std::string> always_create_names(const nlohmann::ordered_json& specialties_list);

}  // namespace mv::migration
