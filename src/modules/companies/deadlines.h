#pragma once

// Reply deadlines: the hours within which a report for a person of an organisation is due.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "modules/companies/company_metadata.h"

namespace mv::companies {

inline constexpr std::uint32_t kDefaultDeadlineHours = 48;

// The organisation's own deadline, else that of the arbodienst it refers through (first match
// by lower-cased name in list order), else 48.
std::uint32_t effective_deadline_hours(const CompanyMetadata& company, const std::vector<CompanyMetadata>& all);

// Lower-cased name → effective deadline; of two names equal after lower-casing the later wins.
std::unordered_map<std::string, std::uint32_t> company_deadline_map(const std::vector<CompanyMetadata>& all);

}  // namespace mv::companies
