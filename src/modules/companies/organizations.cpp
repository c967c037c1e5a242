/*
 * Carries out the organisation commands on the register as a list in memory. Reads load the list
 * and pick from it, while each change is a lambda given to change_register, which loads, edits and
 * saves under one lock. The lambdas look companies up by exact name and answer with an error or
 * false to leave the list unsaved. A rename goes further: after the register is saved, it carries
 * the new name into the person files under the vault root.
 */
#include "modules/companies/organizations.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <dirent.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "core/file_state.h"
#include "core/json_node.h"
#include "core/json_util.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/companies/register.h"
#include "modules/frontmatter/atomic_write.h"

namespace mv::companies {

namespace fs = std::filesystem;
using core::MavrelError;

namespace {

using core::path_exists;

MavrelError not_in_metadata(std::string_view name) {
  return MavrelError::file_not_found("Company '" + std::string(name) + "' not found in metadata");
}

// Ignores case, so "Referral" gives Referral. Unknown text gives none, which
// get_organizations_by_type refuses and ensure_organization_exists turns into Client.
std::optional<OrganizationType> type_from_text(std::string_view text) {
  const std::string lower = core::to_lower(text);
  return core::enum_from_text<OrganizationType>(lower);
}

// Follows a rename into the company links of the older person.json files.
core::Status rewrite_legacy_person_files(const fs::path& root, std::string_view old_name, std::string_view new_name) {
  DIR* dir = ::opendir(root.c_str());
  // A root that cannot be opened counts as having no person files, so the rename still succeeds.
  if (dir == nullptr) return {};
  std::vector<std::string> folders;
  for (dirent* e; (e = ::readdir(dir)) != nullptr;) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // With flags 0 fstatat follows symbolic links, so a link to a folder is taken as a folder.
    if (::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) folders.emplace_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting fixes the order of the rewrites, and with it which folders
  // are done when one fails.
  std::sort(folders.begin(), folders.end());
  for (const auto& folder : folders) {
    const fs::path person_json = root / folder / "person.json";
    const fs::path patient_json = root / folder / "patient.json";
    // An existing person.json wins over patient.json. The result of the rename needs no check of
    // its own: if it failed, person.json is still absent and the next line skips the folder. This
    // happens in each folder, whether or not it links to the renamed company.
    if (path_exists(patient_json) && !path_exists(person_json)) ::rename(patient_json.c_str(), person_json.c_str());
    if (!path_exists(person_json)) continue;
    auto text = core::read_text_file(person_json);
    // A file that cannot be read or parsed is passed over; only a failed write ends the command
    // with an error.
    if (!text) continue;
    auto parsed = core::parse_json_text(core::without_bom(*text));
    if (!parsed) continue;
    nlohmann::json& doc = *parsed;
    bool changed = false;
    // The type checks must come before the accesses: indexing a JSON value that is not an object
    // by key throws, and on a non-const object a missing key would be inserted as null.
    if (doc.is_object() && doc.contains("companies") && doc["companies"].is_array()) {
      for (auto& link : doc["companies"]) {
        if (link.is_object() && link.contains("name") && link["name"].is_string() &&
            link["name"].get_ref<const std::string&>() == old_name) {
          link["name"] = std::string(new_name);
          changed = true;
        }
      }
    }
    // Files without a matching link are not written, so their formatting stays as it was.
    if (!changed) continue;
    if (auto ok = frontmatter::write_atomic(root, person_json, core::dump_pretty(doc)); !ok) {
      // Reported like the other file-system failures of this command.
      return core::fail(MavrelError::file_read(ok.error().text()));
    }
  }
  return {};
}

core::Result<fs::path> root_of(const OptText& vault_path) { return core::resolve_vault_root(vault_path); }

// A change of the loaded register: edits the list in place and answers whether it changed
// (and is to be saved), or the error that stops the change with nothing saved.
using RegisterEdit = std::function<core::Result<bool>(std::vector<CompanyMetadata>&)>;

// The resolved root goes back to rename_company for the person files, and saved becomes the answer
// of ensure_organization_exists.
struct RegisterChanged {
  fs::path root;
  bool saved = false;
};

// One change of the register: resolves the vault root, holds the register's lock across
// loading the list, the edit and saving the list (when the edit answers that it changed it).
// Every writer of the register goes through here.
core::Result<RegisterChanged> change_register(const OptText& vault_path, const RegisterEdit& edit) {
  fs::path root = MV_TRY(root_of(vault_path));
  // Held until the function returns. load_companies and save_companies take the same lock again
  // inside it, so it has to be one that its holder can take repeatedly.
  auto lock = MV_TRY(RegisterLock::take(root));
  auto list = MV_TRY(load_companies(root));
  if (!MV_TRY(edit(list))) return RegisterChanged{std::move(root), false};
  MV_TRY_VOID(save_companies(root, list));
  return RegisterChanged{std::move(root), true};
}

// The organisation of that name in the list, or null.
CompanyMetadata* find_company(std::vector<CompanyMetadata>& list, std::string_view name) {
  // The comparison is case-sensitive. The pointer leads into the list itself, so edits through it
  // are saved, but it is invalid once the list grows or shrinks.
  auto it = std::find_if(list.begin(), list.end(), [&](const CompanyMetadata& c) { return c.name == name; });
  return it == list.end() ? nullptr : &*it;
}

MavrelError company_not_found(std::string_view name) {
  return MavrelError::file_not_found("Company '" + std::string(name) + "' not found");
}

}  // namespace

core::Result<std::vector<CompanyMetadata>> get_all_companies(const OptText& vault_path) {
  auto root = root_of(vault_path);
  if (!root) return std::unexpected(std::move(root.error()));
  return load_companies(*root);
}

core::Result<CompanyMetadata> get_company_metadata(std::string_view name, const OptText& vault_path) {
  auto list = get_all_companies(vault_path);
  if (!list) return std::unexpected(std::move(list.error()));
  for (auto& c : *list)
    if (c.name == name) return std::move(c);
  CompanyMetadata blank;
  blank.name = std::string(name);
  return blank;
}

core::Status save_company_metadata(const CompanyMetadata& record, const OptText& vault_path) {
  // Trimming serves this test only; the name is stored as given, with any surrounding spaces.
  if (core::trim_white_space(record.name).empty())
    return core::fail(MavrelError::validation("Company name cannot be empty"));
  MV_TRY_VOID(change_register(vault_path, [&](std::vector<CompanyMetadata>& list) -> core::Result<bool> {
    // The whole record is replaced, extra included, so a caller must pass back what it wants kept.
    if (CompanyMetadata* stored = find_company(list, record.name))
      *stored = record;
    else
      list.push_back(record);
    return true;
  }));
  return {};
}

core::Status delete_company_metadata(std::string_view name, const OptText& vault_path) {
  MV_TRY_VOID(change_register(vault_path, [&](std::vector<CompanyMetadata>& list) -> core::Result<bool> {
    // Removes each entry of that name; when none matched, the error stops the save.
    if (std::erase_if(list, [&](const CompanyMetadata& c) { return c.name == name; }) == 0)
      return core::fail(not_in_metadata(name));
    return true;
  }));
  return {};
}

core::Status rename_company(std::string_view old_name, std::string_view new_name, const OptText& vault_path) {
  if (core::trim_white_space(new_name).empty())
    return core::fail(MavrelError::validation("New company name cannot be empty"));
  // Equal names succeed at once, without a check that the company exists.
  if (old_name == new_name) return {};
  // The register is renamed under its lock; the older person files follow after it is released.
  auto changed = MV_TRY(change_register(vault_path, [&](std::vector<CompanyMetadata>& list) -> core::Result<bool> {
    // Refusing a taken name first keeps two records from sharing one. As the match is exact,
    // changing "acme" to "Acme" passes.
    if (find_company(list, new_name) != nullptr)
      return core::fail(MavrelError::validation("Company '" + std::string(new_name) + "' already exists"));
    CompanyMetadata* stored = find_company(list, old_name);
    if (stored == nullptr) return core::fail(not_in_metadata(old_name));
    stored->name = std::string(new_name);
    return true;
  }));
  return rewrite_legacy_person_files(changed.root, old_name, new_name);
}

core::Result<std::vector<std::string>> get_organizations_by_type(std::string_view type, const OptText& vault_path) {
  auto root = root_of(vault_path);
  if (!root) return std::unexpected(std::move(root.error()));
  auto kind = type_from_text(type);
  if (!kind) return core::fail(MavrelError::validation("Unknown organization type: " + std::string(type)));
  auto list = load_companies(*root);
  if (!list) return std::unexpected(std::move(list.error()));
  // Pairs the lower-cased name with the original so that each key is computed once: "beta" and
  // "Alpha" sort as "alpha", "beta" and return as "Alpha", "beta". Names with equal keys keep
  // their loaded order.
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& c : *list)
    if (c.organization_type == *kind) names.emplace_back(core::to_lower(c.name), c.name);
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  out.reserve(names.size());
  for (auto& n : names) out.push_back(std::move(n.second));
  return out;
}

core::Result<bool> ensure_organization_exists(std::string_view name, std::string_view type, const OptText& vault_path) {
  // A blank name is no error here: the answer is false, and neither the vault nor the lock is
  // touched.
  if (core::trim_white_space(name).empty()) return false;
  auto changed = MV_TRY(change_register(vault_path, [&](std::vector<CompanyMetadata>& list) -> core::Result<bool> {
    // An existing company is left as it is, even when its type differs from the one asked for.
    if (find_company(list, name) != nullptr) return false;
    CompanyMetadata c;
    c.name = std::string(name);
    c.organization_type = type_from_text(type).value_or(OrganizationType::Client);
    // A new referral starts with an empty care list, as distinct from an unset one, and with
    // bedrijfsarts referrals accepted.
    if (c.organization_type == OrganizationType::Referral) {
      c.care_types = std::vector<std::string>{};
      c.accepts_bedrijfsarts_referral = true;
    }
    list.push_back(std::move(c));
    return true;
  }));
  return changed.saved;
}

core::Status add_department(std::string_view company, const std::vector<std::string>& path, const OptText& vault_path) {
  if (path.empty()) return core::fail(MavrelError::validation("Department path cannot be empty"));
  MV_TRY_VOID(change_register(vault_path, [&](std::vector<CompanyMetadata>& list) -> core::Result<bool> {
    CompanyMetadata* stored = find_company(list, company);
    if (stored == nullptr) return core::fail(company_not_found(company));
    if (!stored->departments) stored->departments.emplace();
    std::vector<DepartmentNode>* level = &*stored->departments;
    // Walks down one level per name and adds what is missing: for the path "Ops", "Night" with
    // "Ops" present, only "Night" is added, below it. A path that exists in full adds nothing, but
    // the register is still saved.
    for (const auto& name : path) {
      auto node = std::find_if(level->begin(), level->end(), [&](const DepartmentNode& d) { return d.name == name; });
      if (node == level->end()) {
        level->push_back(DepartmentNode{name, {}});
        // push_back may move the vector's elements, so the iterator is taken anew.
        node = std::prev(level->end());
      }
      // This pointer stays valid because later additions go into this vector or deeper ones, not
      // into the vector that holds the node.
      level = &node->children;
    }
    return true;
  }));
  return {};
}

core::Status save_departments(std::string_view company, const std::vector<DepartmentNode>& departments,
                              const OptText& vault_path) {
  MV_TRY_VOID(change_register(vault_path, [&](std::vector<CompanyMetadata>& list) -> core::Result<bool> {
    CompanyMetadata* stored = find_company(list, company);
    if (stored == nullptr) return core::fail(company_not_found(company));
    // An empty list is stored as unset, so clearing the departments leaves the same state as never
    // having had them.
    if (departments.empty())
      stored->departments.reset();
    else
      stored->departments = departments;
    return true;
  }));
  return {};
}

}  // namespace mv::companies
