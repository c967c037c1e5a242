#include "modules/companies/register.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iostream>
#include <set>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_state.h"
#include "core/slug.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/frontmatter/frontmatter.h"
#include "modules/frontmatter/literal_text.h"

namespace mv::companies {

namespace fs = std::filesystem;

namespace {

using core::path_exists;

fs::path old_register_file(const fs::path& root) { return root / "_meta" / "companies.json"; }

// The part after the last "." ("" when there is none or it is the first character).
bool has_md_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "md";
}

// The folder's entries with the extension "md", in byte order; none when it cannot be listed.
std::optional<std::vector<std::string>> md_entries(const fs::path& folder, int* error) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    if (error != nullptr) *error = errno;
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (dirent* e; (e = ::readdir(dir)) != nullptr;) {
    std::string_view name = e->d_name;
    if (has_md_extension(name)) names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool is_regular(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The register file's body holds the notes.
void apply_notes_rule(CompanyMetadata& c, std::string body) {
  while (body.ends_with('\n')) body.pop_back();
  if (!body.empty())
    c.notes = std::move(body);
  else if (c.notes && c.notes->empty())
    c.notes.reset();
}

std::string body_of(const std::optional<std::string>& notes) {
  if (!notes || notes->empty()) return {};
  return notes->ends_with('\n') ? *notes : *notes + "\n";
}

void sort_by_name(std::vector<CompanyMetadata>& list) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) keys.emplace_back(core::to_lower(list[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CompanyMetadata> out;
  out.reserve(list.size());
  for (auto& k : keys) out.push_back(std::move(list[k.second]));
  list = std::move(out);
}

// Keeps a copy of a file the save is about to replace but cannot read as a record, so that
// hand-written content is never lost; the copy's name does not end in ".md".
core::Status keep_unparseable(const fs::path& vault_root, const fs::path& file) {
  auto parsed = frontmatter::parse_frontmatter<CompanyMetadata>(file);
  if (parsed) return {};
  auto bytes = core::read_file_bytes(file);
  if (!bytes) return {};
  fs::path copy = file;
  copy += ".bak";
  for (int n = 2; path_exists(copy); ++n) {
    copy = file;
    copy += ".bak" + std::to_string(n);
  }
  if (auto ok = frontmatter::write_atomic(vault_root, copy, *bytes); !ok) return ok;
  std::cerr << "[Companies] Kept a copy of unparseable file " << file.filename().string() << " as "
            << copy.filename().string() << " before replacing it\n";
  return {};
}

constexpr std::array<std::string_view, 1> kNotesKey = {"notes"};

// A register file read as parse_frontmatter reads it, with its notes applied, but the notes of
// the front matter (at times a long text) left to the line reader where it is sure of them: they
// are not read at all when the body holds the notes, and read as a literal block without the
// YAML parser when the body is empty. A front matter the line reader is not sure of, or that the
// shortened reading refuses, is read whole, so that a refusal gives the parser's own message.
core::Result<CompanyMetadata> read_company_file(const fs::path& file) {
  auto text = MV_TRY(frontmatter::detail::read_source(file));
  auto split = frontmatter::split_frontmatter(text);
  if (!split) return core::fail(core::MavrelError::frontmatter_missing(frontmatter::detail::display(file)));
  std::string_view body = split->body;
  while (body.ends_with('\n')) body.remove_suffix(1);
  auto shorter = frontmatter::without_values(split->frontmatter, kNotesKey);
  std::expected<CompanyMetadata, std::string> record = std::unexpected(std::string());
  if (shorter) record = core::from_yaml_text<CompanyMetadata>(*shorter);
  if (record && body.empty()) {
    // The notes are read last and written over the file's text, which nothing needs after them:
    // a long block becomes the notes without a buffer of its own.
    if (frontmatter::literal_text_in_place(text, split->frontmatter, "notes")) {
      record->notes = std::move(text);
      return std::move(*record);
    }
    record = std::unexpected(std::string());
  }
  if (!record) record = core::from_yaml_text<CompanyMetadata>(split->frontmatter);
  if (!record)
    return core::fail(core::MavrelError::frontmatter_invalid_yaml(frontmatter::detail::display(file), record.error()));
  text.erase(0, static_cast<std::size_t>(split->body.data() - text.data()));
  apply_notes_rule(*record, std::move(text));
  return std::move(*record);
}

core::Result<std::vector<CompanyMetadata>> read_folder(const fs::path& folder) {
  int error = 0;
  auto names = md_entries(folder, &error);
  if (!names) return core::fail(core::error_from_errno(error));
  std::vector<CompanyMetadata> list;
  for (const auto& name : *names) {
    fs::path file = folder / name;
    if (!is_regular(file)) continue;
    auto parsed = read_company_file(file);
    if (!parsed) {
      std::cerr << "[Companies] Skipping malformed file " << core::path_display(file) << ": "
                << core::describe_error(parsed.error()) << "\n";
      continue;
    }
    list.push_back(std::move(*parsed));
  }
  return list;
}

}  // namespace

fs::path register_folder(const fs::path& vault_root) { return vault_root / "_meta" / "companies"; }

std::vector<std::string> register_file_names(const std::vector<CompanyMetadata>& companies) {
  std::vector<std::string> names;
  std::set<std::string> given;
  for (const auto& c : companies) {
    std::string base = core::slugify(c.name);
    std::string name = base;
    for (int n = 2; given.contains(name); ++n) name = base + "-" + std::to_string(n);
    given.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

core::Result<std::vector<CompanyMetadata>> load_companies(const fs::path& vault_root) {
  // A vault without "_meta" holds no register to read or migrate; its lock is not made for that.
  if (!core::path_is_dir(vault_root / "_meta")) return std::vector<CompanyMetadata>{};
  auto lock = MV_TRY(RegisterLock::take(vault_root));
  const fs::path folder = register_folder(vault_root);
  const fs::path old_file = old_register_file(vault_root);
  struct stat st;
  std::vector<CompanyMetadata> from_folder;
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    auto list = read_folder(folder);
    if (!list) return list;
    from_folder = std::move(*list);
  }

  if (!from_folder.empty()) {
    sort_by_name(from_folder);
    if (!path_exists(old_file)) return from_folder;
    // The older file goes only once every one of its records is stored in the folder: a
    // migration cut short is finished here instead of losing the records it had not written.
    auto text = core::read_text_file(old_file);
    if (!text) return from_folder;
    auto old = companies_file_from_text(*text);
    if (!old) return from_folder;
    std::vector<CompanyMetadata> merged = from_folder;
    bool missing = false;
    for (auto& c : old->companies) {
      bool stored = std::any_of(from_folder.begin(), from_folder.end(),
                                [&](const CompanyMetadata& f) { return f.name == c.name; });
      if (!stored) {
        merged.push_back(std::move(c));
        missing = true;
      }
    }
    if (!missing) {
      ::unlink(old_file.c_str());
      return from_folder;
    }
    MV_TRY_VOID(save_companies(vault_root, merged));
    sort_by_name(merged);
    return merged;
  }

  if (!path_exists(old_file)) return std::vector<CompanyMetadata>{};
  auto text = core::read_text_file(old_file);
  if (!text) return std::unexpected(std::move(text.error()));
  auto old = companies_file_from_text(*text);
  if (!old) return core::fail(core::error_from_json(old.error()));
  MV_TRY_VOID(save_companies(vault_root, old->companies));
  return std::move(old->companies);
}

core::Status save_companies(const fs::path& vault_root, const std::vector<CompanyMetadata>& companies) {
  auto lock = MV_TRY(RegisterLock::take(vault_root));
  const fs::path folder = register_folder(vault_root);
  if (!path_exists(folder)) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  const std::vector<std::string> names = register_file_names(companies);
  for (std::size_t i = 0; i < companies.size(); ++i) {
    const fs::path file = folder / (names[i] + ".md");
    if (path_exists(file))
      if (auto ok = keep_unparseable(vault_root, file); !ok) return ok;
    CompanyMetadata front = companies[i];
    front.notes.reset();
    if (auto ok = frontmatter::write_frontmatter_file(vault_root, file, front, body_of(companies[i].notes)); !ok)
      return ok;
  }

  // Sweep the files of organisations no longer listed; files that are not organisation
  // records stay.
  const std::set<std::string> kept(names.begin(), names.end());
  if (auto entries = md_entries(folder, nullptr)) {
    for (const auto& entry : *entries) {
      std::string stem = entry.substr(0, entry.size() - 3);
      if (!core::is_valid_utf8(stem) || kept.contains(stem)) continue;
      const fs::path file = folder / entry;
      if (frontmatter::parse_frontmatter<CompanyMetadata>(file)) {
        ::unlink(file.c_str());
      } else {
        std::cerr << "[Companies] NOT sweeping unparseable file " << entry
                  << " \u2014 fix its frontmatter to re-list it.\n";
      }
    }
  }
  ::unlink(old_register_file(vault_root).c_str());
  return {};
}

}  // namespace mv::companies
