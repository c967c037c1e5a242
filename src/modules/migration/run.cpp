#include "modules/migration/run.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/migration/company_todos.h"
#include "modules/migration/listing.h"
#include "modules/migration/person_records.h"
#include "modules/migration/relocate.h"
#include "modules/migration/version.h"

namespace mv::migration {

namespace fs = std::filesystem;

namespace {

// Keeps what the final cleanup needs after the moves. A folder marked `skipped` is left out of
// that cleanup, so its company.json stays for a re-run.
struct CompanyFolder {
  std::string name;
  fs::path path;
  bool skipped = false;
};

// Stands in for a missing company.json; the "client" type is what lets the folder's patients be
// moved.
nlohmann::json default_company(const std::string& name) {
  return nlohmann::json{{"name", name}, {"organization_type", "client"}, {"referral_type", "direct"}};
}

// The first record with a name wins, so entries loaded from the register outrank those found in
// company folders. A record without a "name" is appended without comparison.
void add_unless_named(std::vector<nlohmann::json>& list, const nlohmann::json& record) {
  for (const auto& r : list)
    if (r.contains("name") && record.contains("name") && r["name"] == record["name"]) return;
  list.push_back(record);
}

// A missing or non-text type counts as "client", so such a company's patients are moved too.
std::string org_type(const nlohmann::json& record) {
  auto it = record.find("organization_type");
  if (it == record.end() || !it->is_string()) return "client";
  return it->get<std::string>();
}

// fs::remove reports an absent path by returning false without an error code, so that case gets
// its own log line with the "no such file" text. Nothing is returned: the run goes on either way.
void try_remove(const fs::path& p, const std::string& what, const fs::path& company, const Log& log) {
  std::error_code ec;
  bool removed = fs::remove(p, ec);
  if (ec) {
    log("[Migration] Could not remove " + what + company.string() + ": " + core::io_error_text(ec));
  } else if (!removed) {
    log("[Migration] Could not remove " + what + company.string() + ": " +
        core::io_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
  }
}

}  // namespace

const core::Record<MigrationReport>& MigrationReport::record_spec() {
  static const auto spec = core::Record<MigrationReport>("MigrationReport")
                               .field("success", &MigrationReport::success)
                               .field("patients_migrated", &MigrationReport::patients_migrated)
                               .field("companies_migrated", &MigrationReport::companies_migrated)
                               .field("todos_migrated", &MigrationReport::todos_migrated)
                               .field("message", &MigrationReport::message);
  return spec;
}

core::Result<MigrationReport> run_vault_migration(const std::optional<std::string>& vault_path, const Services& s) {
  auto root_r = MV_TRY(core::resolve_vault_root(vault_path));
  const fs::path& root = root_r;
  {
    std::error_code ec;
    auto st = fs::status(root, ec);
    if (ec || st.type() == fs::file_type::not_found)
      return core::fail(core::MavrelError::file_not_found("Vuvod directory does not exist"));
  }

  // Loaded before the first move, so a register that cannot be read stops the run with the folders
  // still in place.
  auto reg = MV_TRY(s.load_companies(root));
  std::vector<nlohmann::json> register_list = std::move(reg);

  // The company folders, by the same test as detection's.
  auto entries = MV_TRY(list_folder(root));
  // The list is complete before anything moves, because relocation adds person folders to this
  // same root while the loop below runs.
  std::vector<CompanyFolder> companies;
  for (const auto& e : entries) {
    if (!e.is_real_dir || e.name.starts_with("_") || !is_company_folder(e.path)) continue;
    if (!entry_exists(e.path / "company.json")) add_unless_named(register_list, default_company(e.name));
    companies.push_back({e.name, e.path});
  }

  MigrationReport report;
  PersonCompanies map;
  for (auto& c : companies) {
    nlohmann::json record;
    if (!entry_exists(c.path / "company.json")) {
      record = default_company(c.name);
    } else {
      auto text = core::read_text_file(c.path / "company.json");
      // Read and parse failures both end up in this text; empty means the record is usable.
      std::string error;
      if (!text) {
        error = core::describe_error(text.error());
      } else if (auto parsed = s.parse_company_json(*text); !parsed) {
        error = parsed.error();
      } else {
        record = std::move(*parsed);
      }
      if (!error.empty()) {
        s.log("[Migration] Skipping company '" + c.name + "' — company.json unreadable/unparseable (" + error +
              "). Fix the file and re-run.");
        // The company is passed over, not fatal. detect_vault_version looks at company folders
        // before the version file, so one left with subfolders still makes the vault version 1.
        c.skipped = true;
        continue;
      }
    }
    add_unless_named(register_list, record);
    // Other organisations go into the register but their subfolders are not moved; `skipped` stays
    // false, so the cleanup still visits them.
    if (org_type(record) != "client") continue;

    auto inside = list_folder(c.path);
    if (!inside) continue;
    for (const auto& e : *inside) {
      if (!e.is_real_dir || e.name.starts_with("_") || e.name == "company.json") continue;
      // Only patient folders move; anything else stays, and keeps the company folder.
      if (!is_patient_folder_name(e.name)) {
        s.log("[Migration] Not a patient folder, left in place: " + e.path.string());
        continue;
      }
      MV_TRY_VOID(relocate_patient_folder(root, c.name, e.path, e.name, map, s.log));
      // Counts folders, not persons: two folders merged into one person add 2.
      ++report.patients_migrated;
    }
    auto todos = MV_TRY(migrate_company_todos(root, c.name, c.path, s.log));
    report.todos_migrated += todos;
  }

  // Waits until the companies are all handled, since a person may come from several: patients of A
  // and B sharing one person name give that name the list A, B.
  MV_TRY_VOID(write_migrated_person_records(root, map, s));
  MV_TRY_VOID(add_missing_person_records(root, s));

  std::error_code ec;
  fs::path meta = root / "_meta";
  if (!entry_exists(meta)) {
    fs::create_directories(meta, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  MV_TRY_VOID(s.save_companies(root, register_list));
  // An existing specialties list is kept as it is.
  if (!entry_exists(meta / "specialties.json")) {
    std::string text;
    // The JSON library throws when it dumps text that is not valid UTF-8; the catch turns that
    // into an ordinary error result.
    try {
      text = core::dump_pretty(s.builtin_specialties());
    } catch (const std::exception& e) {
      return core::fail(core::error_from_json(e.what()));
    }
    MV_TRY_VOID(frontmatter::write_atomic(root, meta / "specialties.json", text));
  }
  // Comes after the other writes, so a run that stops earlier does not mark the vault as version
  // 2.
  MV_TRY_VOID(write_version_file(root));

  // The contents go before the folder, because fs::remove takes a directory only when it is empty;
  // "_todos" or a company folder that still holds something stays and is logged. By now the
  // register has been saved.
  for (const auto& c : companies) {
    if (c.skipped) continue;
    try_remove(c.path / ".DS_Store", ".DS_Store in ", c.path, s.log);
    try_remove(c.path / "company.json", "company.json in ", c.path, s.log);
    try_remove(c.path / "_todos", "_todos in ", c.path, s.log);
    try_remove(c.path, "", c.path, s.log);
  }

  // Skipped and non-client companies are included in this number.
  report.companies_migrated = static_cast<std::uint32_t>(companies.size());
  report.message = "Migration complete: " + std::to_string(report.patients_migrated) + " patients, " +
                   std::to_string(report.companies_migrated) + " companies, " + std::to_string(report.todos_migrated) +
                   " TODOs migrated";
  return report;
}

}  // namespace mv::migration
