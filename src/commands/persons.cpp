// Person commands: creating persons and private consultations, reading and replacing a
// person's record, linking a company, the duplicate check and the person listings.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/command.h"
#include "modules/person/persons.h"

namespace mv::commands {

// Connects the page's person commands to the person module. The handlers forward decoded arguments
// and return the module's result or error, without checks, locks or events of their own;
// create_patient first gathers its person fields into one NewPerson value. The command table at
// the end fixes the names and argument keys that the page uses, and its descriptors follow the
// order of the handler parameters.
std::vector<lib::Command> persons_commands();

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
namespace ps = person;

// Only the name and the date of birth are required. An absent role list stays distinct from an
// empty one, because the optional is passed on as it came.
Result<std::string> create_patient(const App&, std::string name, std::string date_of_birth, OptText company_name,
                                   OptText department, std::optional<std::vector<std::string>> roles,
                                   OptText big_registration, OptText vault_path) {
  // Filled by position: name and date of birth are both strings, and company, department and
  // registration are all optional strings, so the compiler does not notice a swap within either
  // group.
  ps::NewPerson p{std::move(name),       std::move(date_of_birth), std::move(company_name),
                  std::move(department), std::move(roles),         std::move(big_registration)};
  return ps::create_patient(p, vault_path);
}

// No name is asked for: the appointment text is the only required value. The age is unsigned, so a
// negative number has no representation here.
Result<std::string> create_private_consultation(const App&, std::string appointment, OptText sex,
                                                std::optional<std::uint32_t> age, OptText vault_path) {
  return ps::create_private_consultation(appointment, sex, age, vault_path);
}

Result<ps::PersonMetadata> get_patient_metadata(const App&, std::string patient, OptText vault_path) {
  return ps::get_patient_metadata(patient, vault_path);
}

// `openedMetadata`, when given, is the record as the editor read it: a save over a record
// changed since then is refused.
Status save_patient_metadata(const App&, std::string patient, ps::PersonMetadata metadata, OptText vault_path,
                             std::optional<nlohmann::json> opened) {
  // When no opened record was sent, the optional goes on empty, so the module can tell a save
  // without a comparison base from one that has it. It is raw JSON, not PersonMetadata, so it
  // reaches the module as the page sent it.
  return ps::save_patient_metadata(patient, metadata, vault_path, opened);
}

// Department and start date may each be absent and are forwarded that way; no date of today is
// filled in here.
Status link_patient_to_company(const App&, std::string patient, std::string company, OptText department, OptText start,
                               OptText vault_path) {
  return ps::link_patient_to_company(patient, company, department, start, vault_path);
}

// The answer is a list of texts, so several matches can be reported at once. The optional exclude
// value lets a caller name one person to leave out, such as the one being edited.
Result<std::vector<std::string>> check_duplicate_person(const App&, std::string last_name, std::string date_of_birth,
                                                        OptText exclude, OptText vault_path) {
  return ps::check_duplicate_person(last_name, date_of_birth, exclude, vault_path);
}

Result<std::vector<ps::PersonSummary>> get_all_persons_summary(const App&, OptText vault_path) {
  return ps::get_all_persons_summary(vault_path);
}

Result<std::vector<ps::PersonSummary>> get_professionals(const App&, OptText vault_path) {
  return ps::get_professionals(vault_path);
}

Result<std::vector<std::string>> get_patients_by_company(const App&, std::string company, OptText vault_path) {
  return ps::get_patients_by_company(company, vault_path);
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> persons_commands() {
  using S = std::string;
  // The keys differ from the parameter names in places, for example personRoles for roles and
  // excludePatient for exclude. The page sends the keys, so renaming a C++ parameter is harmless
  // while renaming a key breaks its callers.
  return {
      lib::command("create_patient", Mode::Task, &create_patient, arg<S>("name"), arg<S>("dateOfBirth"),
                   arg<OptText>("companyName"), arg<OptText>("department"),
                   arg<std::optional<std::vector<S>>>("personRoles"), arg<OptText>("bigRegistration"),
                   arg<OptText>("vaultPath")),
      lib::command("create_private_consultation", Mode::Task, &create_private_consultation,
                   arg<S>("appointmentDatetime"), arg<OptText>("sex"), arg<std::optional<std::uint32_t>>("age"),
                   arg<OptText>("vaultPath")),
      lib::command("get_patient_metadata", Mode::Task, &get_patient_metadata, arg<S>("patient"),
                   arg<OptText>("vaultPath")),
      lib::command("save_patient_metadata", Mode::Task, &save_patient_metadata, arg<S>("patient"),
                   arg<ps::PersonMetadata>("metadata"), arg<OptText>("vaultPath"),
                   arg<std::optional<nlohmann::json>>("openedMetadata")),
      lib::command("link_patient_to_company", Mode::Task, &link_patient_to_company, arg<S>("patient"),
                   arg<S>("companyName"), arg<OptText>("department"), arg<OptText>("startDate"),
                   arg<OptText>("vaultPath")),
      lib::command("check_duplicate_person", Mode::Task, &check_duplicate_person, arg<S>("lastName"),
                   arg<S>("dateOfBirth"), arg<OptText>("excludePatient"), arg<OptText>("vaultPath")),
      lib::command("get_all_persons_summary", Mode::Task, &get_all_persons_summary, arg<OptText>("vaultPath")),
      lib::command("get_professionals", Mode::Task, &get_professionals, arg<OptText>("vaultPath")),
      lib::command("get_patients_by_company", Mode::Task, &get_patients_by_company, arg<S>("companyName"),
                   arg<OptText>("vaultPath")),
  };
}

}  // namespace mv::commands
