#pragma once

// The organisation commands' logic: each is one load-change-save of the whole register, held
// under the register's lock.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "modules/companies/company_metadata.h"

namespace mv::companies {

using OptText = std::optional<std::string>;

core::Result<std::vector<CompanyMetadata>> get_all_companies(const OptText& vault_path);
// The stored record, or a blank one of that name (not stored).
core::Result<CompanyMetadata> get_company_metadata(std::string_view name, const OptText& vault_path);
core::Status save_company_metadata(const CompanyMetadata& record, const OptText& vault_path);
core::Status delete_company_metadata(std::string_view name, const OptText& vault_path);
core::Status rename_company(std::string_view old_name, std::string_view new_name, const OptText& vault_path);
core::Result<std::vector<std::string>> get_organizations_by_type(std::string_view type, const OptText& vault_path);
core::Result<bool> ensure_organization_exists(std::string_view name, std::string_view type, const OptText& vault_path);
core::Status add_department(std::string_view company, const std::vector<std::string>& path, const OptText& vault_path);
core::Status save_departments(std::string_view company, const std::vector<DepartmentNode>& departments,
                              const OptText& vault_path);

}  // namespace mv::companies
