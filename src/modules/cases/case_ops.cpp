#include "modules/cases/case_ops.h"

#include <utility>

#include "core/clock.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/cases/case_files.h"
#include "modules/cases/fs_ops.h"
#include "modules/frontmatter/file_lock.h"

namespace mv::cases {

namespace fs = std::filesystem;

core::MavrelError case_not_found(const std::string& case_id, const std::string& patient) {
  return core::MavrelError::file_not_found("Case '" + case_id + "' not found for patient '" + patient + "'");
}

core::Result<CaseDefinition> create_case(const std::string& patient, const std::string& label, const OptText& notes,
                                         const OptText& vault_path) {
  auto dir = MV_TRY(cases_dir(patient, vault_path, true));
  // A new id never takes the place of a stored case.
  std::string id;
  do {
    auto drawn = MV_TRY(new_case_id());
    id = std::move(drawn);
  } while (path_exists(case_file(dir, id)) || path_exists(legacy_case_file(dir, id)));
  CaseDefinition c;
  c.id = id;
  c.label = label;
  c.notes = notes;
  c.created_at = c.updated_at = core::unix_seconds_now();
  MV_TRY_VOID(write_case(dir, c));
  return c;
}

core::Result<std::vector<CaseDefinition>> get_cases(const std::string& patient, const OptText& vault_path) {
  auto dir = MV_TRY(cases_dir(patient, vault_path, false));
  return list_cases(dir);
}

core::Result<CaseDefinition> update_case(const std::string& patient, const std::string& case_id, const OptText& label,
                                         const OptText& notes, const OptText& vault_path) {
  MV_TRY_VOID(core::validate_path_segment(case_id, "Case ID"));
  auto dir = MV_TRY(cases_dir(patient, vault_path, false));
  auto lock = MV_TRY(frontmatter::FileLock::take(vault_of_cases_dir(dir), case_file(dir, case_id)));
  auto read = MV_TRY(read_case(dir, case_id));
  if (!read) return core::fail(case_not_found(case_id, patient));
  CaseDefinition c = std::move(*read);
  apply_case_update(c, label, notes);
  c.updated_at = core::unix_seconds_now();
  // Written back under the name it was read by, so a file whose stored id differs from its
  // name never replaces the case file of that other id.
  MV_TRY_VOID(write_case_as(dir, case_id, c));
  return c;
}

}  // namespace mv::cases
