// Organisation register commands: listing, reading, saving, deleting and renaming
// organisations, organisations by kind, and department trees.

#include <optional>
#include <string>
#include <vector>

#include "lib/command.h"
#include "modules/companies/organizations.h"

namespace mv::lib {
// Lets callers reach the organisation register through named commands. The codec turns a JSON
// value into a CompanyMetadata, and it has to be declared before the table below first uses arg
// with that type. From there the table pairs keys with handlers, and each handler forwards its
// values to the companies module and hands back the result as it came. The App is not used, so a
// call depends only on its own arguments.
template <>
struct ArgCodec<companies::CompanyMetadata> {
  // Conversion is left to company_from_json. A value it rejects comes back as an error text in the
  // expected, so no CompanyMetadata exists to pass to a handler in that case.
  static std::expected<companies::CompanyMetadata, std::string> decode(const nlohmann::json& v) {
    return companies::company_from_json(v);
  }
};
}  // namespace mv::lib

namespace mv::commands {

// Has external linkage, unlike the handlers in the unnamed namespace, so other source files can
// fetch the table but cannot call a handler directly.
std::vector<lib::Command> companies_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

using core::Result;
using core::Status;
using lib::App;
using lib::arg;
using lib::Mode;
using OptText = std::optional<std::string>;
namespace co = companies;

Result<std::vector<co::CompanyMetadata>> get_all_companies(const App&, OptText vault_path) {
  return co::get_all_companies(vault_path);
}

Result<co::CompanyMetadata> get_company_metadata(const App&, std::string name, OptText vault_path) {
  return co::get_company_metadata(name, vault_path);
}

Status save_company_metadata(const App&, co::CompanyMetadata metadata, OptText vault_path) {
  return co::save_company_metadata(metadata, vault_path);
}

Status delete_company_metadata(const App&, std::string name, OptText vault_path) {
  return co::delete_company_metadata(name, vault_path);
}

// The old name comes first. Both names are plain strings, so a swap here or in the table would
// compile and ask for the rename in the opposite direction.
Status rename_company(const App&, std::string old_name, std::string new_name, OptText vault_path) {
  return co::rename_company(old_name, new_name, vault_path);
}

Result<std::vector<std::string>> get_organizations_by_type(const App&, std::string type, OptText vault_path) {
  return co::get_organizations_by_type(type, vault_path);
}

// The bool is a value of a successful call. A failure travels in the Result instead, so false must
// not be read as an error.
Result<bool> ensure_organization_exists(const App&, std::string name, std::string type, OptText vault_path) {
  return co::ensure_organization_exists(name, type, vault_path);
}

// Takes one path as a list of names, whereas save_departments takes a list of whole nodes. The
// list is forwarded as received, even when empty.
Status add_department(const App&, std::string company, std::vector<std::string> path, OptText vault_path) {
  return co::add_department(company, path, vault_path);
}

Status save_departments(const App&, std::string company, std::vector<co::DepartmentNode> departments,
                        OptText vault_path) {
  return co::save_departments(company, departments, vault_path);
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> companies_commands() {
  using S = std::string;
  // The quoted keys are what callers send, and they often differ from the C++ names:
  // "organizationType" fills type, and "companyName" fills name or company. Renaming a parameter
  // leaves callers unaffected, but changing a key breaks them.
  return {
      lib::command("get_all_companies", Mode::Task, &get_all_companies, arg<OptText>("vaultPath")),
      lib::command("get_company_metadata", Mode::Task, &get_company_metadata, arg<S>("companyName"),
                   arg<OptText>("vaultPath")),
      lib::command("save_company_metadata", Mode::Task, &save_company_metadata, arg<co::CompanyMetadata>("metadata"),
                   arg<OptText>("vaultPath")),
      lib::command("delete_company_metadata", Mode::Task, &delete_company_metadata, arg<S>("companyName"),
                   arg<OptText>("vaultPath")),
      lib::command("rename_company", Mode::Task, &rename_company, arg<S>("oldName"), arg<S>("newName"),
                   arg<OptText>("vaultPath")),
      lib::command("get_organizations_by_type", Mode::Task, &get_organizations_by_type, arg<S>("organizationType"),
                   arg<OptText>("vaultPath")),
      lib::command("ensure_organization_exists", Mode::Task, &ensure_organization_exists, arg<S>("name"),
                   arg<S>("organizationType"), arg<OptText>("vaultPath")),
      lib::command("add_department", Mode::Task, &add_department, arg<S>("companyName"),
                   arg<std::vector<S>>("departmentPath"), arg<OptText>("vaultPath")),
      lib::command("save_departments", Mode::Task, &save_departments, arg<S>("companyName"),
                   arg<std::vector<co::DepartmentNode>>("departments"), arg<OptText>("vaultPath")),
  };
}

}  // namespace mv::commands
