/*
 * Supplies a vault's list of specialties and the name of its primary one. The list comes from the
 * JSON file under the vault root or, without one, from a table in the code. The two readers treat
 * trouble differently: load_specialties_list reports a file it cannot read or parse, while
 * primary_specialty_name falls back to a fixed name.
 */
#include "modules/specialties/builtin.h"

#include <system_error>

#include "core/text.h"
#include "core/vault_path.h"

namespace mv::specialties {

namespace fs = std::filesystem;

fs::path specialties_file(const fs::path& vault_root) { return vault_root / "_meta" / "specialties.json"; }

SpecialtiesList builtin_specialties() {
  struct Row {
    const char* name;
    const char* icon;
  };
  static constexpr Row kRows[] = {
      {"Occupational Medicine", "Stethoscope"},
      {"Lab", "FlaskConical"},
      {"Radiology", "ScanLine"},
      {"Cardiology", "Heart"},
      {"Neurology", "Brain"},
      {"Anaesthesiology", "Syringe"},
      {"Ophthalmology", "Eye"},
      {"Physiotherapy", "Activity"},
      {"Psychology", "BrainCircuit"},
      {"Psychiatry", "BrainCog"},
      {"Orthopaedics", "Bone"},
      {"Surgery", "Scissors"},
      {"Internal Medicine", "HeartPulse"},
      {"Pulmonology", "Wind"},
      {"Dermatology", "Hand"},
      {"ENT", "Ear"},
      {"Urology", "Droplets"},
      {"Gynaecology", "Baby"},
      {"Rehabilitation Medicine", "Dumbbell"},
      {"Occupational Therapy", "Wrench"},
  };
  SpecialtiesList list;
  list.specialties.reserve(std::size(kRows));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    SpecialtyDefinition s;
    s.name = kRows[i].name;
    s.icon = kRows[i].icon;
    s.has_episodes = true;
    // The flags come from the row's position: row 0 is primary and rows 0 and 1 are always
    // created, so moving a row changes them. Row 0 has to keep the name in
    // kDefaultPrimarySpecialty for the built-in list and the fallback to agree.
    s.always_create = i < 2;
    s.is_primary = i == 0;
    list.specialties.push_back(std::move(s));
  }
  return list;
}

core::Result<SpecialtiesList> load_specialties_list(const fs::path& vault_root) {
  const fs::path file = specialties_file(vault_root);
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  // status follows links, so a link to nothing counts as no file.
  if (ec || !fs::exists(st)) return builtin_specialties();
  auto text = core::read_text_file(file);
  if (!text) return std::unexpected(text.error());
  auto list = specialties_list_from_text(*text);
  if (!list) return std::unexpected(core::error_from_json(list.error()));
  return std::move(*list);
}

// An entry already marked ends the search, so existing marks are kept, even several. In an
// unmarked list of "Lab" without episodes and "Cardiology" with them, the last pass marks
// "Cardiology"; an empty list stays unmarked.
void ensure_primary_specialty(SpecialtiesList& list) {
  for (const auto& s : list.specialties)
    if (s.is_primary) return;
  for (auto& s : list.specialties) {
    if (s.name == kDefaultPrimarySpecialty) {
      s.is_primary = true;
      return;
    }
  }
  for (auto& s : list.specialties) {
    if (s.has_episodes) {
      s.is_primary = true;
      return;
    }
  }
}

std::string primary_specialty_name(const fs::path& vault_root) {
  auto text = core::read_text_file(specialties_file(vault_root));
  if (!text) return std::string(kDefaultPrimarySpecialty);
  auto list = specialties_list_from_text(*text);
  if (!list) return std::string(kDefaultPrimarySpecialty);
  // Marks only the list in memory; the file stays as it is.
  ensure_primary_specialty(*list);
  for (const auto& s : list->specialties) {
    if (!s.is_primary) continue;
    // The name becomes a folder name of every request that names no specialty: one that is
    // not a single path segment counts as no primary at all.
    if (!core::validate_path_segment(s.name, "Specialty")) return std::string(kDefaultPrimarySpecialty);
    return s.name;
  }
  return std::string(kDefaultPrimarySpecialty);
}

}  // namespace mv::specialties
