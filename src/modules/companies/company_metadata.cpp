/*
 * Ties the register's structs to the key names they are stored under and converts them to and from
 * JSON. A record_spec builds its table once, on the first call, and returns the same static object
 * after that; the functions at the end hand the work to the core templates. The YAML front matter
 * of the register files is read into the same CompanyMetadata, so a key renamed here affects
 * stored files as well as command arguments. A failed parse comes back as text for the caller to
 * wrap.
 */
#include "modules/companies/company_metadata.h"

#include <nlohmann/json.hpp>

namespace mv::companies {

// One spec serves a tree of any depth, since the children are DepartmentNodes themselves. It must
// not be requested again while the static is being built: re-entering the initialisation of a
// local static is undefined behaviour.
const core::Record<DepartmentNode>& DepartmentNode::record_spec() {
  static const auto spec = core::Record<DepartmentNode>("DepartmentNode")
                               .required("name", &DepartmentNode::name)
                               .field("children", &DepartmentNode::children);
  return spec;
}

const core::Record<OrganizationContact>& OrganizationContact::record_spec() {
  using C = OrganizationContact;
  static const auto spec = core::Record<C>("OrganizationContact", core::Absent::Null)
                               .field("phone", &C::phone)
                               .field("email", &C::email)
                               .field("address", &C::address)
                               .field("postal_code", &C::postal_code)
                               .field("city", &C::city)
                               .field("website", &C::website)
                               .field("contact_url", &C::contact_url)
                               .field("aanmelden_url", &C::aanmelden_url);
  return spec;
}

// The omit_when_absent() call qualifies the field just before it, person_id, so the two lines must
// move together.
const core::Record<CaregiverProfessional>& CaregiverProfessional::record_spec() {
  using P = CaregiverProfessional;
  static const auto spec = core::Record<P>("CaregiverProfessional", core::Absent::Null)
                               .required("id", &P::id)
                               .required("name", &P::name)
                               .field("person_id", &P::person_id)
                               .omit_when_absent()
                               .field("title", &P::title)
                               .field("big_registration", &P::big_registration)
                               .field("specializations", &P::specializations)
                               .field("direct_email", &P::direct_email)
                               .field("direct_phone", &P::direct_phone)
                               .field("accepting_new_patients", &P::accepting_new_patients)
                               .field("notes", &P::notes);
  return spec;
}

// The notes stay listed although save_companies clears them before writing the front matter and
// puts them in the body: JSON carries them under this key, and a file with an empty body may still
// hold them in its front matter.
const core::Record<CompanyMetadata>& CompanyMetadata::record_spec() {
  using C = CompanyMetadata;
  static const auto spec = core::Record<C>("CompanyMetadata", core::Absent::Null)
                               .required("name", &C::name)
                               .field("organization_type", &C::organization_type)
                               .field("referral_type", &C::referral_type)
                               .field("referral_agency_name", &C::referral_agency_name)
                               .field("notes", &C::notes)
                               .field("departments", &C::departments)
                               .field("deadline_hours", &C::deadline_hours)
                               .field("care_types", &C::care_types)
                               .field("professionals", &C::professionals)
                               .field("contact", &C::contact)
                               .field("average_wait_time_days", &C::average_wait_time_days)
                               .field("accepts_bedrijfsarts_referral", &C::accepts_bedrijfsarts_referral)
                               .field("insurance_notes", &C::insurance_notes)
                               .catch_all(&C::extra)
                               .empty_document_as_mapping();
  return spec;
}

// A text without "companies" is refused. load_companies then fails if the folder gave no records,
// and otherwise returns the folder's list and leaves the old file in place.
const core::Record<CompaniesFile>& CompaniesFile::record_spec() {
  static const auto spec =
      core::Record<CompaniesFile>("CompaniesFile").required("companies", &CompaniesFile::companies);
  return spec;
}

nlohmann::ordered_json company_to_json(const CompanyMetadata& c) { return core::to_json_value(c); }

// A record with a catch-all map has no array form: a sequence is refused as any non-object.
std::expected<CompanyMetadata, std::string> company_from_json(const nlohmann::json& v) {
  return core::from_json_value<CompanyMetadata>(v);
}

std::expected<DepartmentNode, std::string> department_from_json(const nlohmann::json& v) {
  return core::from_json_value<DepartmentNode>(v);
}

std::expected<CompaniesFile, std::string> companies_file_from_text(std::string_view text) {
  return core::from_json_text<CompaniesFile>(text);
}

}  // namespace mv::companies
