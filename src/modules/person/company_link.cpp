/*
 * Ties the members of the two nested person records to their stored key names. Each table is a
 * function-local static, built on the first call and shared by later ones.
 */
#include "modules/person/company_link.h"

namespace mv::person {

const core::Record<CompanyLink>& CompanyLink::record_spec() {
  // The quoted names are the stored keys: a member can be renamed freely, but changing a string
  // cuts the tie to records already written.
  static const auto spec = core::Record<CompanyLink>("CompanyLink", core::Absent::Null)
                               .required("name", &CompanyLink::name)
                               .field("department", &CompanyLink::department)
                               .field("start_date", &CompanyLink::start_date)
                               .field("end_date", &CompanyLink::end_date)
                               .field("active", &CompanyLink::active)
                               .field("relationship", &CompanyLink::relationship)
                               .yaml_mapping_only();
  return spec;
}

const core::Record<Treater>& Treater::record_spec() {
  // Omit, unlike the Null used for CompanyLink, keeps unset texts out of the stored record.
  static const auto spec = core::Record<Treater>("Treater", core::Absent::Omit)
                               .required("organization", &Treater::organization)
                               .field("professional_id", &Treater::professional_id)
                               .field("professional_name", &Treater::professional_name)
                               .field("care_type", &Treater::care_type)
                               .field("notes", &Treater::notes)
                               .yaml_mapping_only();
  return spec;
}

}  // namespace mv::person
