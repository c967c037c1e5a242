#pragma once

// The person record: 41 named fields in a fixed order and the catch-all of every other key.
// Stored as the front matter of person.md (notes as the body), sent to the page as JSON.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/record.h"
#include "core/value.h"
#include "modules/person/company_link.h"

namespace mv::person {

struct PersonMetadata {
  std::string person_id;
  std::string name;
  std::string date_of_birth;
  std::vector<CompanyLink> companies;
  std::vector<Treater> treaters;
  std::vector<std::string> linked_organizations;
  std::vector<std::string> person_roles{"client"};
  std::optional<std::string> big_registration;
  std::uint64_t created_at = 0;
  std::optional<std::string> bsn;
  std::optional<std::string> initials;
  std::optional<std::string> first_name;
  std::optional<std::string> prefix;
  std::optional<std::string> last_name;
  std::optional<std::string> birth_name;
  std::optional<std::string> gender;
  std::optional<std::uint32_t> age;
  std::optional<std::string> partner_name;
  std::optional<std::string> phone;
  std::optional<std::string> mobile;
  std::optional<std::string> business_phone;
  std::optional<std::string> business_email;
  std::optional<std::string> personal_email;
  std::optional<std::string> address;
  std::optional<std::string> postal_code;
  std::optional<std::string> city;
  std::optional<std::string> country;
  std::optional<std::string> job_title;
  std::optional<std::string> work_schedule;
  std::optional<double> work_hours_per_week;
  std::optional<std::string> work_start_date;
  std::optional<std::string> work_tasks;
  std::optional<std::string> physical_demands;
  std::optional<std::string> mental_demands;
  std::optional<std::string> invoice_reference;
  std::optional<std::string> notes;
  std::optional<std::string> professional_type;
  std::vector<std::string> qualified_specialties;
  std::optional<bool> can_supervise;
  std::optional<bool> is_private;
  std::optional<std::string> appointment_datetime;
  // Every key that names none of the fields above, ordered by key.
  std::map<std::string, core::Value> extra_fields;

  static const core::Record<PersonMetadata>& record_spec();
};

// The roles of a person created without roles: ["client"].
std::vector<std::string> default_person_roles();

// The record's JSON form for the page (compact, fields in order, catch-all last).
nlohmann::ordered_json person_metadata_to_json(const PersonMetadata& p);
// Reads the record from a parsed JSON value (the `metadata` argument, a legacy person.json).
std::expected<PersonMetadata, std::string> person_metadata_from_json(const nlohmann::json& v);
// Reads the record from the YAML of person.md's front matter.
std::expected<PersonMetadata, std::string> person_metadata_from_yaml(std::string_view yaml);
// The record as the YAML mapping of person.md's front matter.
std::expected<std::string, std::string> person_metadata_to_yaml(const PersonMetadata& p);

}  // namespace mv::person
