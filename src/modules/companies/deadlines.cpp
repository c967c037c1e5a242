/*
 * Derives deadlines from a list already in memory, without file access; the map applies the
 * single-company rule to each entry against that same list.
 */
#include "modules/companies/deadlines.h"

#include "core/text.h"

namespace mv::companies {

std::uint32_t effective_deadline_hours(const CompanyMetadata& company, const std::vector<CompanyMetadata>& all) {
  if (company.deadline_hours) return *company.deadline_hours;
  if (company.referral_type != ReferralType::Arbodienst || !company.referral_agency_name) return kDefaultDeadlineHours;
  std::string_view agency = core::trim_white_space(*company.referral_agency_name);
  if (agency.empty()) return kDefaultDeadlineHours;
  const std::string key = core::to_lower(agency);
  for (const auto& c : all) {
    if (c.organization_type != OrganizationType::Arbodienst) continue;
    // The lookup goes one step only: an agency without hours of its own gives 48, and its own
    // referral is not followed, so agencies naming each other cannot loop.
    if (core::to_lower(c.name) == key) return c.deadline_hours.value_or(kDefaultDeadlineHours);
  }
  return kDefaultDeadlineHours;
}

std::unordered_map<std::string, std::uint32_t> company_deadline_map(const std::vector<CompanyMetadata>& all) {
  std::unordered_map<std::string, std::uint32_t> out;
  for (const auto& c : all) out[core::to_lower(c.name)] = effective_deadline_hours(c, all);
  return out;
}

}  // namespace mv::companies
