#include "modules/person/persons.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <iostream>
#include <thread>
#include <dirent.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/file_state.h"
#include "core/helper_threads.h"
#include "core/record_id.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/frontmatter/file_lock.h"
#include "modules/person/folder_names.h"
#include "modules/person/person_files.h"

namespace mv::person {

namespace fs = std::filesystem;
using core::MavrelError;

namespace {

using core::path_exists;

// The names of the person folders directly under the vault root, in byte order: folders
// (links followed) whose names are UTF-8 and do not begin with "_". A root that does not
// exist gives none; one that cannot be listed is an error.
core::Result<std::vector<std::string>> person_folders(const fs::path& root) {
  std::vector<std::string> names;
  if (!path_exists(root)) return names;
  DIR* dir = ::opendir(root.c_str());
  if (dir == nullptr) return core::fail(core::error_from_errno(errno));
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(dir);
    if (e == nullptr) break;  // a failed read ends the listing like its end: entries are skipped, not reported
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || name.starts_with('_')) continue;
    if (!core::is_valid_utf8(name)) continue;
    // The entry's type when the file system gives it; links and unknown types are looked up.
    if (e->d_type != DT_DIR) {
      if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
      struct stat st;
      if (::fstatat(::dirfd(dir), e->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) continue;
    }
    names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The text fields of the record that no listing below answers or looks at (the notes come from
// the body): their values, which may be long, are left unread by the listings.
constexpr std::array<std::string_view, 25> kUnlistedTexts = {"bsn",
                                                             "initials",
                                                             "first_name",
                                                             "prefix",
                                                             "birth_name",
                                                             "gender",
                                                             "partner_name",
                                                             "phone",
                                                             "mobile",
                                                             "business_phone",
                                                             "business_email",
                                                             "personal_email",
                                                             "address",
                                                             "postal_code",
                                                             "city",
                                                             "country",
                                                             "job_title",
                                                             "work_schedule",
                                                             "work_start_date",
                                                             "work_tasks",
                                                             "physical_demands",
                                                             "mental_demands",
                                                             "invoice_reference",
                                                             "notes",
                                                             "appointment_datetime"};

// The records of the folders, loaded on several threads (each folder is read, and converted
// from an older form, on its own); none where a folder holds no record or it fails to load.
// The fields of kUnlistedTexts may hold an empty text instead of theirs.
std::vector<std::optional<PersonMetadata>> load_all(const fs::path& root, const std::vector<std::string>& folders) {
  std::vector<std::optional<PersonMetadata>> out(folders.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < folders.size();) {
      try {
        auto r = load_person(root, folders[i], kUnlistedTexts);
        if (r && r->has_value()) out[i] = std::move(**r);
      } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch)
        // A folder that cannot be loaded is left out, like one whose record fails to read.
      }
    }
  };
  const std::size_t hw = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min({hw, std::size_t{8}, folders.size() / 32 + 1});
  if (threads == 1)
    work();
  else
    core::run_on_helpers(threads, [&](std::size_t) { work(); });
  return out;
}

// Stable order by the lower-cased form of a key.
template <class T>
void sort_by_lowercase(std::vector<T>& items, const std::function<const std::string&(const T&)>& key) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(core::to_lower(key(items[i])), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> out;
  out.reserve(items.size());
  for (const auto& k : keys) out.push_back(std::move(items[k.second]));
  items = std::move(out);
}

PersonSummary summary_of(PersonMetadata&& r, const std::string& folder) {
  PersonSummary s;
  s.person_id = r.person_id;
  s.name = r.name;
  s.folder_name = folder;
  s.professional_type = r.professional_type;
  s.qualified_specialties = r.qualified_specialties;
  s.can_supervise = r.can_supervise.value_or(false);
  s.big_registration = r.big_registration;
  s.notes = std::move(r.notes);
  return s;
}

core::Result<std::vector<PersonSummary>> summaries(const OptText& vault_path, bool professionals_only) {
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  auto folders = person_folders(root);
  if (!folders) return std::unexpected(std::move(folders.error()));
  std::vector<PersonSummary> out;
  auto records = load_all(root, *folders);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i]) continue;
    PersonMetadata& r = *records[i];
    if (professionals_only &&
        std::find(r.person_roles.begin(), r.person_roles.end(), "professional") == r.person_roles.end())
      continue;
    out.push_back(summary_of(std::move(r), (*folders)[i]));
  }
  sort_by_lowercase<PersonSummary>(out, [](const PersonSummary& s) -> const std::string& { return s.name; });
  if (!professionals_only)
    std::stable_partition(out.begin(), out.end(),
                          [](const PersonSummary& s) { return s.professional_type.has_value(); });
  return out;
}

}  // namespace

PersonMetadata folder_name_record(std::string_view folder) {
  PersonMetadata r;
  auto [name, date] = split_person_folder_name(folder);
  r.person_id = core::random_uuid();
  r.name = std::move(name);
  r.date_of_birth = std::move(date);
  r.person_roles.clear();
  return r;
}

core::Result<std::string> create_patient(const NewPerson& p, const OptText& vault_path) {
  if (core::trim_white_space(p.name).empty())
    return core::fail(MavrelError::validation("Patient name cannot be empty"));
  if (core::trim_white_space(p.date_of_birth).empty())
    return core::fail(MavrelError::validation("Date of birth cannot be empty"));
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  std::string folder = person_folder_name(p.name, p.date_of_birth);
  MV_TRY_VOID(core::validate_path_segment(folder, "Patient folder name"));
  const fs::path dir = root / folder;
  if (path_exists(dir)) return core::fail(MavrelError::validation("Patient folder '" + folder + "' already exists"));
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return core::fail(core::error_from_io(ec));

  PersonMetadata r;
  r.person_id = core::random_uuid();
  r.name = std::string(core::trim_white_space(p.name));
  r.date_of_birth = std::string(core::trim_white_space(p.date_of_birth));
  if (p.company_name && !core::trim_white_space(*p.company_name).empty()) {
    CompanyLink link;
    link.name = *p.company_name;
    link.department = p.department;
    r.companies.push_back(std::move(link));
  }
  r.person_roles = p.person_roles ? *p.person_roles : default_person_roles();
  r.big_registration = p.big_registration;
  r.created_at = core::unix_seconds_now();
  MV_TRY_VOID(write_person_file(root, folder, r));
  MV_TRY_VOID(create_always_create_specialty_folders(root, folder));
  return folder;
}

core::Result<std::string> create_private_consultation(std::string_view appointment, const OptText& sex,
                                                      std::optional<std::uint32_t> age, const OptText& vault_path) {
  std::string_view when = core::trim_white_space(appointment);
  if (when.empty())
    return core::fail(MavrelError::validation("Appointment date and time are required for a private consultation"));
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  const std::string base = private_consultation_folder_name(appointment);
  // The counter never makes a bad name good, so the base is checked before any candidate is
  // looked up on disk.
  MV_TRY_VOID(core::validate_path_segment(base, "Private consultation folder name"));
  std::string folder = base;
  for (std::uint64_t n = 2; path_exists(root / folder); ++n) folder = base + " (" + std::to_string(n) + ")";
  std::error_code ec;
  fs::create_directories(root / folder, ec);
  if (ec) return core::fail(core::error_from_io(ec));

  PersonMetadata r;
  r.person_id = core::random_uuid();
  r.name = folder;
  r.date_of_birth = "";
  r.person_roles = default_person_roles();
  r.created_at = core::unix_seconds_now();
  if (sex && !core::trim_white_space(*sex).empty()) r.gender = *sex;
  r.age = age;
  r.appointment_datetime = std::string(when);
  r.is_private = true;
  MV_TRY_VOID(write_person_file(root, folder, r));
  MV_TRY_VOID(create_always_create_specialty_folders(root, folder));
  return folder;
}

core::Result<PersonMetadata> get_patient_metadata(std::string_view patient, const OptText& vault_path) {
  MV_TRY_VOID(core::validate_path_segment(patient, "Patient name"));
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  auto lock = MV_TRY(frontmatter::FileLock::take(root, root / std::string(patient) / "person.md"));
  auto loaded = load_person(root, patient);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  if (!loaded->has_value()) return folder_name_record(patient);
  PersonMetadata r = std::move(**loaded);
  if (r.person_id.empty()) {
    r.person_id = core::random_uuid();
    // The read answers even when the new id cannot be stored now (a full disk, a read-only
    // folder): the record is still there, and the id is stored with the next save.
    if (auto ok = write_person_file(root, patient, r); !ok)
      std::cerr << "[persons] a new person id could not be stored yet: " << core::describe_error(ok.error()) << '\n';
  }
  return r;
}

core::Status save_patient_metadata(std::string_view patient, const PersonMetadata& record, const OptText& vault_path,
                                   const std::optional<nlohmann::json>& opened) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return ok;
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  auto lock = MV_TRY(frontmatter::FileLock::take(root, root / std::string(patient) / "person.md"));
  if (opened) {
    // The record stored now must be the one the editor opened; compared under the lock, so
    // that no other save slips in between the check and the write. A person removed since
    // (here or by another copy) is not brought back by the save of an editor left open, nor by
    // the editor of a row shown before the removal: a folder that is gone is never re-created,
    // and a record that is gone only when the editor opened the folder-name record itself (a
    // folder that never had a person file).
    if (!core::path_is_dir(root / std::string(patient)))
      return core::fail(MavrelError::validation(kRemovedSinceOpened));
    auto loaded = load_person(root, patient);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    if (!loaded->has_value()) {
      nlohmann::json blank(person_metadata_to_json(folder_name_record(patient)));
      if (auto id = opened->find("person_id"); id != opened->end()) blank["person_id"] = *id;
      if (blank != *opened) return core::fail(MavrelError::validation(kRemovedSinceOpened));
    } else {
      PersonMetadata current = std::move(**loaded);
      // An id handed out by a read that could not store it is the opened record's own.
      if (auto id = opened->find("person_id"); current.person_id.empty() && id != opened->end() && id->is_string())
        current.person_id = id->get<std::string>();
      if (nlohmann::json(person_metadata_to_json(current)) != *opened)
        return core::fail(MavrelError::validation(kChangedElsewhere));
    }
  }
  return write_person_file(root, patient, record);
}

core::Status link_patient_to_company(std::string_view patient, std::string_view company_name, const OptText& department,
                                     const OptText& start_date, const OptText& vault_path) {
  if (auto ok = core::validate_path_segment(patient, "Patient name"); !ok) return ok;
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  // Read, change and write under the record's lock, so that a concurrent change is not lost.
  auto lock = MV_TRY(frontmatter::FileLock::take(root, root / std::string(patient) / "person.md"));
  auto loaded = load_person(root, patient);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  PersonMetadata r = loaded->has_value() ? std::move(**loaded) : folder_name_record(patient);
  if (r.person_id.empty()) r.person_id = core::random_uuid();
  auto it = std::find_if(r.companies.begin(), r.companies.end(),
                         [&](const CompanyLink& l) { return l.name == company_name; });
  if (it != r.companies.end()) {
    it->department = department;
    if (start_date) it->start_date = start_date;
    it->end_date.reset();
    it->active = true;
  } else {
    CompanyLink link;
    link.name = std::string(company_name);
    link.department = department;
    link.start_date = start_date;
    r.companies.push_back(std::move(link));
  }
  return write_person_file(root, patient, r);
}

core::Result<std::vector<std::string>> check_duplicate_person(std::string_view last_name,
                                                              std::string_view date_of_birth,
                                                              const OptText& exclude_patient,
                                                              const OptText& vault_path) {
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  std::string_view last = core::trim_white_space(last_name);
  std::string_view dob = core::trim_white_space(date_of_birth);
  std::vector<std::string> out;
  if (last.empty() || dob.empty()) return out;
  const std::string key = core::to_lower(last);
  auto folders = person_folders(root);
  if (!folders) return std::unexpected(std::move(folders.error()));
  // The excluded folder is not even loaded.
  if (exclude_patient) std::erase(*folders, *exclude_patient);
  auto records = load_all(root, *folders);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i]) continue;
    const PersonMetadata& r = *records[i];
    if (core::trim_white_space(r.date_of_birth) != dob) continue;
    if (core::to_lower(core::trim_white_space(r.last_name.value_or(""))) != key) continue;
    out.push_back((*folders)[i]);
  }
  // The key of each of the vector's own elements, which outlive the sort.
  sort_by_lowercase<std::string>(out, [](const std::string& s) -> const std::string& {
    return s;  // NOLINT(bugprone-return-const-ref-from-parameter)
  });
  return out;
}

const core::Record<PersonSummary>& PersonSummary::record_spec() {
  static const auto spec = core::Record<PersonSummary>("PersonSummary")
                               .required("person_id", &PersonSummary::person_id)
                               .required("name", &PersonSummary::name)
                               .required("folder_name", &PersonSummary::folder_name)
                               .field("professional_type", &PersonSummary::professional_type)
                               .field("qualified_specialties", &PersonSummary::qualified_specialties)
                               .field("can_supervise", &PersonSummary::can_supervise)
                               .field("big_registration", &PersonSummary::big_registration)
                               .field("notes", &PersonSummary::notes);
  return spec;
}

core::Result<std::vector<PersonSummary>> get_all_persons_summary(const OptText& vault_path) {
  return summaries(vault_path, false);
}

core::Result<std::vector<PersonSummary>> get_professionals(const OptText& vault_path) {
  return summaries(vault_path, true);
}

core::Result<std::vector<std::string>> get_patients_by_company(std::string_view company_name,
                                                               const OptText& vault_path) {
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  auto folders = person_folders(root);
  if (!folders) return std::unexpected(std::move(folders.error()));
  std::vector<std::string> out;
  auto records = load_all(root, *folders);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records[i]) continue;
    const auto& links = records[i]->companies;
    if (std::any_of(links.begin(), links.end(), [&](const CompanyLink& l) { return l.name == company_name; }))
      out.push_back((*folders)[i]);
  }
  // The key of each of the vector's own elements, which outlive the sort.
  sort_by_lowercase<std::string>(out, [](const std::string& s) -> const std::string& {
    return s;  // NOLINT(bugprone-return-const-ref-from-parameter)
  });
  return out;
}

}  // namespace mv::person
