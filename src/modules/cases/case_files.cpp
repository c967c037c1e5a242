/*
 * Keeps each case of a patient as a Markdown file, with the fields in YAML frontmatter and the
 * notes as the body, and still accepts legacy JSON files. Listing reads every id through the
 * single-case read, which prefers Markdown and otherwise converts the JSON by way of the write
 * path, so even a listing can change the folder. No state is held between calls; the folder passed
 * around must have the shape that cases_dir builds, since the vault root is derived from it.
 */
#include "modules/cases/case_files.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "core/record_id.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/cases/fs_ops.h"
#include "modules/frontmatter/frontmatter.h"

namespace mv::cases {

namespace fs = std::filesystem;

core::Result<fs::path> cases_dir(std::string_view patient, const std::optional<std::string>& vault_path, bool create) {
  MV_TRY_VOID(core::validate_path_segment(patient, "Patient name"));
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  fs::path person = root / std::string(patient);
  if (!path_exists(person)) {
    return core::fail(core::MavrelError::file_not_found("Patient folder '" + std::string(patient) + "' not found"));
  }
  fs::path dir = person / std::string(kCasesFolder);
  // Without `create` the path is returned even when the folder does not exist; list_cases then
  // gives an empty list.
  if (create && !path_exists(dir)) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  return dir;
}

// Undoes the two joins of cases_dir: root/patient/cases folder gives root. A trailing separator on
// `dir` would count as a level and give the patient folder instead.
fs::path vault_of_cases_dir(const fs::path& dir) { return dir.parent_path().parent_path(); }

fs::path case_file(const fs::path& dir, std::string_view id) { return dir / (std::string(id) + ".md"); }
fs::path legacy_case_file(const fs::path& dir, std::string_view id) { return dir / (std::string(id) + ".json"); }

namespace {

// The notes are the body less its trailing line feeds; nothing left means no notes.
std::optional<std::string> notes_of_body(std::string_view body) {
  while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  if (body.empty()) return std::nullopt;
  return std::string(body);
}

// Ends the notes with a line feed, which notes_of_body strips again: "a" is stored as "a\n" and
// read back as "a". Notes that end in line feeds themselves lose them on the next read.
std::string body_of_notes(const std::optional<std::string>& notes) {
  if (!notes || notes->empty()) return "";
  if (notes->back() == '\n') return *notes;
  return *notes + "\n";
}

core::Result<CaseDefinition> read_markdown(const fs::path& file) {
  auto text = MV_TRY(frontmatter::detail::read_source(file));
  auto split = frontmatter::split_frontmatter(text);
  if (!split) return core::fail(core::MavrelError::frontmatter_missing(core::path_display(file)));
  auto record = case_from_yaml(split->frontmatter);
  if (!record) return core::fail(core::MavrelError::frontmatter_invalid_yaml(core::path_display(file), record.error()));
  // The body is the only source of notes; this replaces whatever the frontmatter gave.
  record->notes = notes_of_body(split->body);
  return std::move(*record);
}

}  // namespace

core::Result<std::optional<CaseDefinition>> read_case(const fs::path& dir, std::string_view id) {
  fs::path md = case_file(dir, id);
  // Taken before either file is looked for, so the choice between them and the conversion happen
  // under one lock. It is keyed on the Markdown path even when only the JSON file exists.
  auto lock = MV_TRY(frontmatter::FileLock::take(vault_of_cases_dir(dir), md));
  if (path_exists(md)) {
    auto c = MV_TRY(read_markdown(md));
    return std::optional<CaseDefinition>(std::move(c));
  }
  fs::path legacy = legacy_case_file(dir, id);
  // Neither file exists: a success holding no case, which callers must tell apart from an error.
  if (!path_exists(legacy)) return std::optional<CaseDefinition>();
  auto text = MV_TRY(core::read_text_file(legacy));
  auto c = case_from_json_text(text);
  if (!c) return core::fail(core::error_from_json(std::move(c.error())));
  // A legacy file that names another id is read as it stands and left in place: converting it
  // would write (and perhaps replace) the case file of that other id.
  if (c->id == id) {
    // A conversion that fails makes the read fail too, although the case was parsed.
    MV_TRY_VOID(write_case(dir, *c));
  }
  return std::optional<CaseDefinition>(std::move(*c));
}

core::Status write_case(const fs::path& dir, const CaseDefinition& c) { return write_case_as(dir, c.id, c); }

// `file_id` picks the file while `c.id` is what goes into the record, so the two may differ. Both
// are checked as path segments before anything is created on disk.
core::Status write_case_as(const fs::path& dir, std::string_view file_id, const CaseDefinition& c) {
  if (auto ok = core::validate_path_segment(c.id, "Case ID"); !ok) return ok;
  if (auto ok = core::validate_path_segment(file_id, "Case ID"); !ok) return ok;
  if (!path_exists(dir)) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  auto yaml = case_to_yaml(c);
  if (!yaml) return core::fail(core::error_from_yaml(std::move(yaml.error())));
  if (auto ok = frontmatter::write_atomic(vault_of_cases_dir(dir), case_file(dir, file_id),
                                          frontmatter::detail::compose(*yaml, body_of_notes(c.notes)));
      !ok) {
    return ok;
  }
  // Reached only after the Markdown file is written, so a failed write leaves the JSON file as the
  // surviving copy. A failed removal is ignored.
  std::error_code ec;
  fs::remove(legacy_case_file(dir, file_id), ec);  // the Markdown file wins at every later read
  return {};
}

core::Result<std::string> new_case_id() { return "case_" + core::random_hex(4); }

core::Result<std::vector<CaseDefinition>> list_cases(const fs::path& dir) {
  std::vector<CaseDefinition> out;
  if (!path_exists(dir)) return out;
  std::vector<std::string> names;
  if (auto ec = list_names(dir, names)) return core::fail(core::error_from_io(ec));
  std::unordered_set<std::string> taken;
  for (const auto& name : names) {
    if (!is_file(dir / name)) continue;
    // Splits at the last dot: "a.b.md" has the id "a.b". Names without a dot, or with only a
    // leading one such as ".md", are no cases.
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;
    std::string_view ext = std::string_view(name).substr(dot + 1);
    if (ext != "md" && ext != "json") continue;
    std::string stem = name.substr(0, dot);
    if (!core::is_valid_utf8(stem)) continue;
    // "x.md" and "x.json" are one case, listed once; whichever name comes first, read_case prefers
    // the Markdown file.
    if (!taken.insert(stem).second) continue;
    auto c = read_case(dir, stem);
    // A case that fails to read is left out, so one damaged file does not hide the others.
    if (c && *c) out.push_back(std::move(**c));
  }
  // Newest first; cases with equal creation times keep the order in which their names were listed.
  std::stable_sort(out.begin(), out.end(),
                   [](const CaseDefinition& a, const CaseDefinition& b) { return a.created_at > b.created_at; });
  return out;
}

}  // namespace mv::cases
