/*
 * Loads and stores the record of one person folder, turning older JSON forms into person.md on the
 * way. A load prefers person.md; without it, the JSON is parsed, passed through the two legacy
 * conversions and written back through the same function that ordinary saves use. Loading can
 * therefore rename, create and remove files. Notes live in the body of person.md and are joined to
 * the record on load and split off again on write.
 */
#include "modules/person/person_files.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/file_state.h"
#include "core/json_node.h"
#include "core/text.h"
#include "modules/frontmatter/frontmatter.h"

namespace mv::person {

namespace fs = std::filesystem;

namespace {

using core::path_exists;

// Ends non-empty notes with a newline: "a" becomes "a\n", and "a\n" stays as it is. The load
// strips all trailing newlines, so "a\n\n" comes back as "a".
std::string body_of(const std::optional<std::string>& notes) {
  if (!notes || notes->empty()) return {};
  if (notes->ends_with('\n')) return *notes;
  return *notes + "\n";
}

}  // namespace

void apply_profession_rule(nlohmann::json& doc) {
  if (!doc.is_object()) return;
  auto it = doc.find("profession");
  if (it == doc.end()) return;
  // Moved out before the erase, which destroys the element. The key goes even when its value is
  // unusable.
  nlohmann::json profession = std::move(*it);
  doc.erase(it);
  if (!profession.is_string() || profession.get_ref<const std::string&>().empty()) return;
  auto job = doc.find("job_title");
  // A job title that is missing, null, empty or not a string gives way to the profession; "driver"
  // would stay and the profession would be dropped.
  bool has_job = job != doc.end() && job->is_string() && !job->get_ref<const std::string&>().empty();
  if (!has_job) doc["job_title"] = std::move(profession);
}

void convert_linked_organizations(PersonMetadata& record) {
  std::vector<std::string> names = std::move(record.linked_organizations);
  record.linked_organizations.clear();
  for (auto& name : names) {
    bool linked = false;
    // The search includes links added earlier in this loop, so companies [A] with names [A, B, B]
    // end as [A, B]. The comparison is exact, including case.
    for (const auto& link : record.companies) linked = linked || link.name == name;
    if (linked) continue;
    CompanyLink link;
    link.name = std::move(name);
    link.active = true;
    link.relationship = "professional";
    record.companies.push_back(std::move(link));
  }
}

core::Result<std::optional<PersonMetadata>> load_person(const fs::path& vault_root, std::string_view folder,
                                                        std::span<const std::string_view> unread_keys) {
  const fs::path dir = vault_root / std::string(folder);
  const fs::path md = dir / "person.md";
  const fs::path person_json = dir / "person.json";
  const fs::path patient_json = dir / "patient.json";

  if (path_exists(md)) {
    auto parsed = frontmatter::parse_frontmatter<PersonMetadata>(md, unread_keys);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    PersonMetadata record = std::move(parsed->first);
    std::string body = std::move(parsed->second);
    while (body.ends_with('\n')) body.pop_back();
    // The body decides the notes: an empty one clears even a notes value read from the front
    // matter.
    if (body.empty())
      record.notes.reset();
    else
      record.notes = std::move(body);
    return std::optional<PersonMetadata>(std::move(record));
  }

  // When both JSON files exist, person.json is the one read, and patient.json stays until
  // person.md has been written.
  if (path_exists(patient_json) && !path_exists(person_json)) {
    if (::rename(patient_json.c_str(), person_json.c_str()) != 0) return core::fail(core::error_from_errno(errno));
  }
  if (!path_exists(person_json)) return std::optional<PersonMetadata>();

  auto text = core::read_text_file(person_json);
  if (!text) return std::unexpected(std::move(text.error()));
  auto doc = core::parse_json_text(core::without_bom(*text));
  if (!doc) return core::fail(core::error_from_json(doc.error()));
  // Must run before the record is read, since "profession" is no named field and would otherwise
  // land in the catch-all.
  apply_profession_rule(*doc);
  auto record = person_metadata_from_json(*doc);
  if (!record) return core::fail(core::error_from_json(record.error()));
  convert_linked_organizations(*record);
  // The record is answered even when it cannot be stored as person.md now (a full disk, a
  // read-only folder): the legacy file stays, and the next read converts it again.
  if (auto ok = write_person_file(vault_root, folder, *record); !ok)
    std::cerr << "[persons] a legacy person record could not be stored as person.md yet: "
              << core::describe_error(ok.error()) << '\n';
  return std::optional<PersonMetadata>(std::move(*record));
}

core::Status write_person_file(const fs::path& vault_root, std::string_view folder, const PersonMetadata& record) {
  const fs::path dir = vault_root / std::string(folder);
  if (!path_exists(dir)) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  // The copy lets the notes be left out of the front matter without changing the caller's record.
  PersonMetadata front = record;
  front.notes.reset();
  // The JSON files are removed only after this write succeeds, so a failure leaves the legacy
  // record in place. Their removal is not checked: a leftover is ignored while person.md exists.
  if (auto ok = frontmatter::write_frontmatter_file(vault_root, dir / "person.md", front, body_of(record.notes)); !ok)
    return ok;
  ::unlink((dir / "person.json").c_str());
  ::unlink((dir / "patient.json").c_str());
  return {};
}

}  // namespace mv::person
