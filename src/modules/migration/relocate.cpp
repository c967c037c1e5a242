/*
 * Moves patient folders out of their company folders to the vault root and gathers a person's
 * episodes in one subfolder. relocate_patient_folder derives the person name, notes the company in
 * the caller's map, then renames the whole folder or, when the name is taken, has
 * merge_episode_folders move its subfolders. Both ways end in
 * move_episodes_into_occupational_medicine. The first failed move returns an error, and earlier
 * moves stay done.
 */
#include "modules/migration/relocate.h"

#include <iostream>
#include <system_error>

#include "core/text.h"
#include "core/try.h"
#include "modules/migration/listing.h"
#include "modules/migration/version.h"

namespace mv::migration {

namespace fs = std::filesystem;

Log stderr_log() {
  return [](const std::string& line) { std::cerr << line << '\n' << std::flush; };
}

namespace {

bool in_person_form(std::string_view name) { return name.find('(') != std::string_view::npos && name.ends_with(")"); }

std::string person_folder_name(std::string_view name, std::string_view date) {
  std::string n(core::trim_white_space(name));
  std::string d(core::trim_white_space(date));
  if (d.empty()) return n;
  return n + " (" + d + ")";
}

// The name prefixes are tried first; another real folder counts when it holds "Reports" or
// "reports". A lookup error there reads as no.
bool is_episode_folder(const Entry& e) {
  if (!e.is_real_dir) return false;
  const std::string& n = e.name;
  if (n.starts_with("_") || n == "patient.json" || n == "person.json" || n == "person.md") return false;
  if (n.starts_with("Episode_") || n.starts_with("Preventief_")) return true;
  std::error_code ec;
  return fs::is_directory(e.path / "Reports", ec) || fs::is_directory(e.path / "reports", ec);
}

}  // namespace

std::string legacy_person_folder_name(std::string_view name) {
  if (in_person_form(name)) return std::string(name);
  if (!is_legacy_patient_folder_name(name)) return std::string(name);
  // The legacy test guarantees at least 12 bytes, so these cuts stay in range: "19800101" gives
  // "1980", "01" and "01", and substr(11) skips the digits and " - ".
  std::string date =
      std::string(name.substr(0, 4)) + "-" + std::string(name.substr(4, 2)) + "-" + std::string(name.substr(6, 2));
  return person_folder_name(name.substr(11), date);
}

bool is_patient_folder_name(std::string_view name) {
  return in_person_form(name) || is_legacy_patient_folder_name(name);
}

core::Status relocate_patient_folder(const fs::path& root, const std::string& company, const fs::path& patient_path,
                                     const std::string& patient_name, PersonCompanies& map, const Log& log) {
  std::string person = legacy_person_folder_name(patient_name);
  // Two folders of one company that lead to the same person name enter the company twice.
  map[person].push_back(company);
  fs::path target = root / person;
  if (!entry_exists(target)) {
    auto moved = rename_no_replace(patient_path, target);
    if (!moved)
      return core::fail(core::MavrelError::rename("Failed to move patient '" + patient_name + "' from '" + company +
                                                  "': " + moved.error()));
  } else {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is refused here as well.
    if (!fs::is_directory(fs::symlink_status(target, ec))) {
      // Something that is no folder holds the person's name: nothing can be merged into it.
      return core::fail(core::MavrelError::rename("Failed to move patient '" + patient_name + "' from '" + company +
                                                  "': " + system_text(EEXIST)));
    }
    if (auto merged = merge_episode_folders(patient_path, target, log); !merged) return merged;
    // A patient folder that the merge emptied goes; one that still holds anything stays.
    std::error_code rm;
    // fs::remove fails on a folder that is not empty; that error is dropped, which is how skipped
    // entries survive.
    fs::remove(patient_path, rm);
  }
  return move_episodes_into_occupational_medicine(target);
}

core::Status merge_episode_folders(const fs::path& source, const fs::path& person, const Log& log) {
  auto entries = MV_TRY(list_folder(source));
  for (const auto& e : entries) {
    if (!e.is_real_dir) continue;
    if (e.name.starts_with("_") || e.name == "person.md" || e.name == "person.json" || e.name == "company.json" ||
        e.name == "patient.json")
      continue;
    std::error_code ec;
    // Without a real subfolder of that name the episodes land directly in the person folder, where
    // the gathering step run afterwards by relocate_patient_folder picks up those it recognises.
    fs::path base = fs::is_directory(fs::symlink_status(person / kOccupationalMedicine, ec))
                        ? person / kOccupationalMedicine
                        : person;
    fs::path target = base / e.path.filename();
    // A clash is no error: the episode stays in the source folder, which then is not empty and so
    // is kept.
    if (entry_exists(target)) {
      log("[Migration] NOT merging episode '" + e.name +
          "' — the target already has one with that name; left in place.");
      continue;
    }
    auto moved = rename_no_replace(e.path, target);
    if (!moved)
      return core::fail(core::MavrelError::rename("Failed to merge episode '" + e.name + "': " + moved.error()));
  }
  return {};
}

core::Status move_episodes_into_occupational_medicine(const fs::path& person) {
  fs::path om = person / kOccupationalMedicine;
  if (entry_exists(om)) return {};
  // Listed before the subfolder is made, so it cannot turn up among the episodes. The pointers
  // below stay valid because entries is not changed afterwards.
  auto entries = MV_TRY(list_folder(person));
  std::vector<const Entry*> episodes;
  for (const auto& e : entries)
    if (is_episode_folder(e)) episodes.push_back(&e);
  std::error_code ec;
  // Made even when no episode was found.
  fs::create_directories(om, ec);
  if (ec) return core::fail(core::error_from_io(ec));
  for (const Entry* e : episodes) {
    auto moved = rename_no_replace(e->path, om / e->path.filename());
    if (!moved)
      return core::fail(core::MavrelError::rename("Failed to move episode '" + e->name +
                                                  "' into Occupational Medicine: " + moved.error()));
  }
  return {};
}

}  // namespace mv::migration
