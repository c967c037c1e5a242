// The migration's record services wired to the modules that own the records: the
// organisation register, the person files and the built-in specialties list.

#include "modules/migration/services.h"

#include "core/json_node.h"
#include "core/try.h"
#include "modules/companies/company_metadata.h"
#include "modules/companies/register.h"
#include "modules/person/person_files.h"
#include "modules/person/person_metadata.h"
#include "modules/specialties/builtin.h"
#include "modules/specialties/specialty_list.h"

namespace mv::migration {

namespace fs = std::filesystem;

// Fills each service slot with a function that takes the root as an argument and captures nothing,
// so the returned value depends on no local state. Records cross this boundary as JSON and are
// converted to the owning module's type on the way in.
Services default_services() {
  Services s;
  s.load_companies = [](const fs::path& root) -> core::Result<std::vector<nlohmann::json>> {
    auto list = MV_TRY(companies::load_companies(root));
    std::vector<nlohmann::json> out;
    out.reserve(list.size());
    for (const auto& c : list) out.emplace_back(companies::company_to_json(c));
    return out;
  };
  // All records are converted before the lock is taken, so one bad record fails the call without
  // touching the register.
  s.save_companies = [](const fs::path& root, const std::vector<nlohmann::json>& list) -> core::Status {
    std::vector<companies::CompanyMetadata> records;
    records.reserve(list.size());
    for (const auto& j : list) {
      auto c = companies::company_from_json(j);
      if (!c) return core::fail(core::error_from_json(c.error()));
      records.push_back(std::move(*c));
    }
    // Held until the function returns, and therefore through the whole save.
    auto lock = MV_TRY(companies::RegisterLock::take(root));
    return companies::save_companies(root, records);
  };
  // Reading into the typed record and writing it back yields the register's own form of the JSON.
  // Malformed text and an unsuitable record both come back as an error string.
  s.parse_company_json = [](std::string_view text) -> std::expected<nlohmann::json, std::string> {
    auto doc = core::parse_json_text(core::without_bom(text));
    if (!doc) return std::unexpected(std::move(doc.error()));
    auto c = companies::company_from_json(*doc);
    if (!c) return std::unexpected(c.error());
    return nlohmann::json(companies::company_to_json(*c));
  };
  // An empty optional means there is no record, while an error means it could not be loaded.
  // Callers depend on the difference: they create a record only in the first case.
  s.load_person = [](const fs::path& root, const std::string& folder) -> core::Result<std::optional<nlohmann::json>> {
    auto p = MV_TRY(person::load_person(root, folder));
    if (!p) return std::optional<nlohmann::json>{};
    return std::optional<nlohmann::json>(nlohmann::json(person::person_metadata_to_json(*p)));
  };
  s.write_person_file = [](const fs::path& root, const std::string& folder,
                           const nlohmann::json& record) -> core::Status {
    // The record must convert to the person type first; otherwise nothing is written.
    auto p = person::person_metadata_from_json(record);
    if (!p) return core::fail(core::error_from_json(p.error()));
    return person::write_person_file(root, folder, *p);
  };
  s.builtin_specialties = [] { return specialties::specialties_list_to_json(specialties::builtin_specialties()); };
  s.log = stderr_log();
  return s;
}

}  // namespace mv::migration
