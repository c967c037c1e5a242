#pragma once

// The person commands' logic: creating persons and private consultations, reading and
// replacing a record, linking a company, the duplicate check and the person listings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"
#include "core/record.h"
#include "modules/person/person_metadata.h"

namespace mv::person {

using OptText = std::optional<std::string>;

struct NewPerson {
  std::string name;
  std::string date_of_birth;
  OptText company_name;
  OptText department;
  std::optional<std::vector<std::string>> person_roles;
  OptText big_registration;
};

core::Result<std::string> create_patient(const NewPerson& p, const OptText& vault_path);
core::Result<std::string> create_private_consultation(std::string_view appointment, const OptText& sex,
                                                      std::optional<std::uint32_t> age, const OptText& vault_path);

// The stored record (a missing person id filled in and stored; a failure to store it does not
// fail the read), or the record built from the folder name when there is none (not stored).
core::Result<PersonMetadata> get_patient_metadata(std::string_view patient, const OptText& vault_path);

inline constexpr const char* kChangedElsewhere =
    "This record was changed elsewhere since you opened it. Reopen it to see the changes.";

inline constexpr const char* kRemovedSinceOpened =
    "This person was removed from the vault since you opened the record. Nothing was saved.";

// Stores the record whole. With `opened` (the record's JSON form as the editor read it), the
// save is refused, writing nothing, with ValidationError kChangedElsewhere when the stored
// record differs from it, and with ValidationError kRemovedSinceOpened when the person folder
// is gone or its record is gone while the opened record was not the folder-name record.
core::Status save_patient_metadata(std::string_view patient, const PersonMetadata& record, const OptText& vault_path,
                                   const std::optional<nlohmann::json>& opened = std::nullopt);
core::Status link_patient_to_company(std::string_view patient, std::string_view company_name, const OptText& department,
                                     const OptText& start_date, const OptText& vault_path);

core::Result<std::vector<std::string>> check_duplicate_person(std::string_view last_name,
                                                              std::string_view date_of_birth,
                                                              const OptText& exclude_patient,
                                                              const OptText& vault_path);

struct PersonSummary {
  std::string person_id;
  std::string name;
  std::string folder_name;
  std::optional<std::string> professional_type;
  std::vector<std::string> qualified_specialties;
  bool can_supervise = false;
  std::optional<std::string> big_registration;
  std::optional<std::string> notes;
  static const core::Record<PersonSummary>& record_spec();
};

core::Result<std::vector<PersonSummary>> get_all_persons_summary(const OptText& vault_path);
core::Result<std::vector<PersonSummary>> get_professionals(const OptText& vault_path);
core::Result<std::vector<std::string>> get_patients_by_company(std::string_view company_name,
                                                               const OptText& vault_path);

// The record built from a folder name for a folder without a record file.
PersonMetadata folder_name_record(std::string_view folder);

}  // namespace mv::person
