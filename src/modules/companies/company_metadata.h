/*
 * Defines the value types that the register loads, edits and saves, each with a record_spec naming
 * its stored keys. CompanyMetadata owns its departments, professionals and contact by value, so
 * copying one copies everything below it. Optional members keep "not given" apart from an empty or
 * zero value, a difference the deadline rules rely on.
 */
#pragma once

// An organisation of the register (employer, occupational health service or care provider)
// with its department tree, contact details and professionals.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/record.h"
#include "core/value.h"

namespace mv::companies {

enum class OrganizationType { Client, Arbodienst, Referral };
enum class ReferralType { Direct, Arbodienst, Other };

}  // namespace mv::companies

// The texts are matched to the enumerators by position: Referral has the value 2 and texts[2] is
// "referral". A new enumerator needs its text at the same place. They are lower case, which is why
// type_from_text lower-cases its input first.
template <>
struct mv::core::EnumTexts<mv::companies::OrganizationType> {
  static constexpr std::string_view texts[] = {"client", "arbodienst", "referral"};
};
template <>
struct mv::core::EnumTexts<mv::companies::ReferralType> {
  static constexpr std::string_view texts[] = {"direct", "arbodienst", "other"};
};

namespace mv::companies {

struct DepartmentNode {
  std::string name;
  // A vector of the still incomplete type is allowed here, and the defaulted comparison descends
  // through it, so two trees are equal only with the same children in the same order.
  std::vector<DepartmentNode> children;

  bool operator==(const DepartmentNode&) const = default;
  static const core::Record<DepartmentNode>& record_spec();
};

struct OrganizationContact {
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> address;
  std::optional<std::string> postal_code;
  std::optional<std::string> city;
  std::optional<std::string> website;
  std::optional<std::string> contact_url;
  std::optional<std::string> aanmelden_url;

  bool operator==(const OrganizationContact&) const = default;
  static const core::Record<OrganizationContact>& record_spec();
};

struct CaregiverProfessional {
  std::string id;
  std::string name;
  std::optional<std::string> person_id;
  std::optional<std::string> title;
  std::optional<std::string> big_registration;
  std::optional<std::vector<std::string>> specializations;
  std::optional<std::string> direct_email;
  std::optional<std::string> direct_phone;
  bool accepting_new_patients = true;
  std::optional<std::string> notes;

  bool operator==(const CaregiverProfessional&) const = default;
  static const core::Record<CaregiverProfessional>& record_spec();
};

struct CompanyMetadata {
  std::string name;
  OrganizationType organization_type = OrganizationType::Client;
  ReferralType referral_type = ReferralType::Direct;
  std::optional<std::string> referral_agency_name;
  // Saved as the body of the register file, without keeping trailing newlines; an empty text comes
  // back unset.
  std::optional<std::string> notes;
  std::optional<std::vector<DepartmentNode>> departments;
  // Unset means that effective_deadline_hours derives the value; a stored 0 counts as set.
  std::optional<std::uint32_t> deadline_hours;
  std::optional<std::vector<std::string>> care_types;
  std::optional<std::vector<CaregiverProfessional>> professionals;
  std::optional<OrganizationContact> contact;
  std::optional<std::uint32_t> average_wait_time_days;
  std::optional<bool> accepts_bedrijfsarts_referral;
  std::optional<std::string> insurance_notes;
  // Receives the keys that no named field claims, so that they survive a load and save.
  std::map<std::string, core::Value> extra;

  static const core::Record<CompanyMetadata>& record_spec();
};

// The older single-file register, `_meta/companies.json`.
struct CompaniesFile {
  std::vector<CompanyMetadata> companies;
  static const core::Record<CompaniesFile>& record_spec();
};

nlohmann::ordered_json company_to_json(const CompanyMetadata& c);
// The record from a parsed JSON object (a command argument); arrays are refused.
std::expected<CompanyMetadata, std::string> company_from_json(const nlohmann::json& v);
std::expected<DepartmentNode, std::string> department_from_json(const nlohmann::json& v);
// The older register file's text.
std::expected<CompaniesFile, std::string> companies_file_from_text(std::string_view text);

}  // namespace mv::companies
