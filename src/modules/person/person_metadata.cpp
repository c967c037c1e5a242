/*
 * Binds the person record to its stored and transmitted forms through a single field table. The
 * JSON and YAML functions are thin calls into the generic record code, which works from that
 * table, so a field added to the struct must also be entered there to be read and written. Parsing
 * reports failure as a text, which load_person turns into a core error for JSON.
 */
#include "modules/person/person_metadata.h"

#include <nlohmann/json.hpp>

namespace mv::person {

const core::Record<PersonMetadata>& PersonMetadata::record_spec() {
  using P = PersonMetadata;
  // Built once, on first use; the language makes this initialisation thread-safe, which matters
  // because the listings load records on several threads. The order here is the order of the
  // output. A call such as omit_when_empty qualifies the field just before it, so the two must
  // stay together when lines move. A required field may still hold an empty text: a private
  // consultation stores "" as its date of birth. The catch-all keeps unknown keys, so that loading
  // and saving a record does not drop them.
  static const auto spec = core::Record<P>("PersonMetadata", core::Absent::Omit)
                               .field("person_id", &P::person_id)
                               .required("name", &P::name)
                               .required("date_of_birth", &P::date_of_birth)
                               .field("companies", &P::companies)
                               .field("treaters", &P::treaters)
                               .omit_when_empty()
                               .field("linked_organizations", &P::linked_organizations)
                               .omit_when_empty()
                               .field("person_roles", &P::person_roles)
                               .field("big_registration", &P::big_registration)
                               .field("created_at", &P::created_at)
                               .field("bsn", &P::bsn)
                               .field("initials", &P::initials)
                               .field("first_name", &P::first_name)
                               .field("prefix", &P::prefix)
                               .field("last_name", &P::last_name)
                               .field("birth_name", &P::birth_name)
                               .field("gender", &P::gender)
                               .field("age", &P::age)
                               .field("partner_name", &P::partner_name)
                               .field("phone", &P::phone)
                               .field("mobile", &P::mobile)
                               .field("business_phone", &P::business_phone)
                               .field("business_email", &P::business_email)
                               .field("personal_email", &P::personal_email)
                               .field("address", &P::address)
                               .field("postal_code", &P::postal_code)
                               .field("city", &P::city)
                               .field("country", &P::country)
                               .field("job_title", &P::job_title)
                               .field("work_schedule", &P::work_schedule)
                               .field("work_hours_per_week", &P::work_hours_per_week)
                               .field("work_start_date", &P::work_start_date)
                               .field("work_tasks", &P::work_tasks)
                               .field("physical_demands", &P::physical_demands)
                               .field("mental_demands", &P::mental_demands)
                               .field("invoice_reference", &P::invoice_reference)
                               .field("notes", &P::notes)
                               .field("professional_type", &P::professional_type)
                               .field("qualified_specialties", &P::qualified_specialties)
                               .omit_when_empty()
                               .field("can_supervise", &P::can_supervise)
                               .field("is_private", &P::is_private)
                               .field("appointment_datetime", &P::appointment_datetime)
                               .catch_all(&P::extra_fields)
                               .empty_document_as_mapping();
  return spec;
}

// Used when the caller gives no role list at all; create_patient keeps a list that is given but
// empty.
std::vector<std::string> default_person_roles() { return {"client"}; }

// save_patient_metadata also compares this form with the record the editor opened, so a change in
// what is emitted here changes what counts as a concurrent edit.
nlohmann::ordered_json person_metadata_to_json(const PersonMetadata& p) { return core::to_json_value(p); }

// Applies no legacy conversion itself; load_person runs one on the JSON before this call and the
// other on the resulting record.
std::expected<PersonMetadata, std::string> person_metadata_from_json(const nlohmann::json& v) {
  return core::from_json_value<PersonMetadata>(v);
}

std::expected<PersonMetadata, std::string> person_metadata_from_yaml(std::string_view yaml) {
  return core::from_yaml_text<PersonMetadata>(yaml);
}

// Notes that are set are emitted like other fields. Keeping them out of the front matter is left
// to the caller, as write_person_file does by clearing them on a copy.
std::expected<std::string, std::string> person_metadata_to_yaml(const PersonMetadata& p) {
  return core::to_yaml_text(p);
}

}  // namespace mv::person
