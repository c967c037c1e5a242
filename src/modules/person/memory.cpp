/*
 * Reads, writes, deletes and lists a person's memory text and the pending proposal stored beside
 * it as JSON. The calls for one person build their path through the same helper, which checks the
 * folder name before the vault root is resolved. The two saves then require the person folder to
 * exist and hand the whole new content to an atomic write. The listing instead walks the vault
 * root and tolerates what it cannot read, while the single reads report a failed read as an error.
 */
#include "modules/person/memory.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/file_state.h"
#include "core/json_util.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/frontmatter/atomic_write.h"

namespace mv::person {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMemoryFile = "_memory.md";
constexpr const char* kProposalFile = "_memory_pending.json";

using core::path_exists;

// Only builds the path and does not look at the disk, so each caller decides what a missing file
// means. The name must pass as a single path segment before it is joined to the root.
core::Result<fs::path> person_file(std::string_view patient, const std::optional<std::string>& vault_path,
                                   const char* file) {
  MV_TRY_VOID(core::validate_path_segment(patient, "Patient name"));
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  return root / std::string(patient) / file;
}

// The vault root of a file of a person folder, "<vault>/<person>/<file>".
fs::path memory_vault_of(const fs::path& file) { return file.parent_path().parent_path(); }

// A memory write changes what a person already has: it creates nothing when the person folder is
// gone (removed meanwhile by this window or another copy).
core::Status require_person(const fs::path& file) {
  // Works back from the file path, so it relies on the exact depth person_file produces: for
  // "/v/Ann/_memory.md" it checks folder "Ann" in vault "/v".
  return core::require_person_folder(memory_vault_of(file), file.parent_path().filename().native());
}

// Folds a missing file, a failed read and text that is not a proposal into none, so that one bad
// file cannot end the listing.
std::optional<MemoryProposal> read_proposal_file(const fs::path& file) {
  auto text = core::read_text_file(file);
  if (!text) return std::nullopt;
  auto p = core::from_json_text<MemoryProposal>(*text);
  if (!p) return std::nullopt;
  return std::move(*p);
}

}  // namespace

const core::Record<MemoryProposal>& MemoryProposal::record_spec() {
  // Built once, on the first call, and shared afterwards. The field list comes from the header
  // template, so another record that embeds a proposal keeps the same keys and order.
  static const auto spec = [] {
    core::Record<MemoryProposal> r("MemoryProposal", core::Absent::Omit);
    memory_proposal_fields(r);
    return r;
  }();
  return spec;
}

nlohmann::ordered_json memory_proposal_to_json(const MemoryProposal& p) { return core::to_json_value(p); }

nlohmann::ordered_json memory_proposal_item_to_json(std::string_view patient, const MemoryProposal& p) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["patient"] = std::string(patient);
  // Held in a named local because items() only refers to the object it walks, which must outlive
  // the loop.
  const nlohmann::ordered_json fields = memory_proposal_to_json(p);
  for (const auto& [k, v] : fields.items()) out[k] = v;
  return out;
}

// A missing file, or a missing person folder, gives none and no error. An empty file gives an
// empty text, which callers can tell apart from none.
core::Result<std::optional<std::string>> get_patient_memory(std::string_view patient,
                                                            const std::optional<std::string>& vault_path) {
  auto file = person_file(patient, vault_path, kMemoryFile);
  if (!file) return std::unexpected(std::move(file.error()));
  if (!path_exists(*file)) return std::optional<std::string>();
  auto text = core::read_text_file(*file);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::optional<std::string>(std::move(*text));
}

// Replaces the whole document; nothing is merged with the text already stored.
core::Status save_patient_memory(std::string_view patient, std::string_view content,
                                 const std::optional<std::string>& vault_path) {
  auto file = person_file(patient, vault_path, kMemoryFile);
  if (!file) return std::unexpected(std::move(file.error()));
  if (auto ok = require_person(*file); !ok) return ok;
  return frontmatter::write_atomic(memory_vault_of(*file), *file, content);
}

// One file name per person means that a new proposal replaces the one still pending.
core::Status save_memory_proposal(std::string_view patient, const MemoryProposal& proposal,
                                  const std::optional<std::string>& vault_path) {
  auto file = person_file(patient, vault_path, kProposalFile);
  if (!file) return std::unexpected(std::move(file.error()));
  if (auto ok = require_person(*file); !ok) return ok;
  return frontmatter::write_atomic(memory_vault_of(*file), *file, core::dump_pretty(memory_proposal_to_json(proposal)));
}

core::Result<std::optional<MemoryProposal>> get_memory_proposal(std::string_view patient,
                                                                const std::optional<std::string>& vault_path) {
  auto file = person_file(patient, vault_path, kProposalFile);
  if (!file) return std::unexpected(std::move(file.error()));
  if (!path_exists(*file)) return std::optional<MemoryProposal>();
  auto text = core::read_text_file(*file);
  if (!text) return std::unexpected(std::move(text.error()));
  auto p = core::from_json_text<MemoryProposal>(*text);
  // Text that does not parse counts as no proposal, whereas the failed read above is an error.
  if (!p) return std::optional<MemoryProposal>();
  return std::optional<MemoryProposal>(std::move(*p));
}

core::Status delete_memory_proposal(std::string_view patient, const std::optional<std::string>& vault_path) {
  auto file = person_file(patient, vault_path, kProposalFile);
  if (!file) return std::unexpected(std::move(file.error()));
  // A proposal that is already absent counts as deleted, so repeating the call succeeds.
  if (path_exists(*file) && ::unlink(file->c_str()) != 0) return core::fail(core::error_from_errno(errno));
  return {};
}

core::Result<std::vector<MemoryProposalListItem>> list_memory_proposals(const std::optional<std::string>& vault_path) {
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  std::vector<MemoryProposalListItem> out;
  DIR* dir = ::opendir(root.c_str());
  // A root that cannot be opened gives an empty list, not an error.
  if (dir == nullptr) return out;
  std::vector<std::string> names;
  for (dirent* e; (e = ::readdir(dir)) != nullptr;) {
    std::string_view name = e->d_name;
    // The dot test also drops the "." and ".." entries that readdir returns.
    if (name.starts_with('.') || name.starts_with('_')) continue;
    // Only real folders: a link, even to a folder, is passed over.
    struct stat st;
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  // readdir promises no order, so sorting by bytes keeps the answer stable between calls.
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    auto p = read_proposal_file(root / name / kProposalFile);
    // The path above uses the raw folder name; only the answered name is made valid UTF-8, which
    // JSON text requires.
    if (p) out.push_back({core::utf8_lossy(name), std::move(*p)});
  }
  return out;
}

}  // namespace mv::person
