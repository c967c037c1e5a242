#include "modules/migration/version.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/json_node.h"

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "core/text.h"
#include "core/try.h"
#include "core/unique_fd.h"
#include "core/vault_path.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/migration/listing.h"

namespace mv::migration {

namespace fs = std::filesystem;

namespace {

bool holds_person_file(const fs::path& folder) {
  return entry_exists(folder / "person.md") || entry_exists(folder / "person.json") ||
         entry_exists(folder / "patient.json");
}

std::optional<std::uint32_t> read_version_file(const fs::path& root) {
  auto text = core::read_text_file(root / "_meta" / "vault_version.json");
  if (!text) return std::nullopt;
  auto j = core::parse_json_text(core::without_bom(*text));
  if (!j || !j->is_object()) return std::nullopt;
  auto it = j->find("version");
  if (it == j->end()) return std::nullopt;
  auto v = core::json_to_u32(*it);
  if (!v) return std::nullopt;
  return *v;
}

}  // namespace

bool is_legacy_patient_folder_name(std::string_view name) {
  if (name.size() < 12) return false;
  for (std::size_t i = 0; i < 8; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return name.substr(8, 3) == " - ";
}

bool has_non_meta_subfolder(const fs::path& folder) {
  auto entries = list_folder(folder);
  if (!entries) return false;
  for (const auto& e : *entries)
    if (e.is_dir && !e.name.starts_with("_")) return true;
  return false;
}

bool has_legacy_patient_folders(const fs::path& folder) {
  auto entries = list_folder(folder);
  if (!entries) return false;
  for (const auto& e : *entries)
    if (e.is_dir && is_legacy_patient_folder_name(e.name)) return true;
  return false;
}

bool is_company_folder(const fs::path& folder) {
  if (entry_exists(folder / "company.json")) return !holds_person_file(folder);
  return !entry_exists(folder / "person.json") && !entry_exists(folder / "patient.json") &&
         has_legacy_patient_folders(folder);
}

const core::Record<DetectedVaultVersion>& DetectedVaultVersion::record_spec() {
  static const auto spec = core::Record<DetectedVaultVersion>("DetectedVaultVersion")
                               .field("version", &DetectedVaultVersion::version)
                               .field("description", &DetectedVaultVersion::description);
  return spec;
}

namespace {

// What detection needs of the vault folder: its folders whose names do not start with "_"
// (links to folders included), sorted by the bytes of their names, and whether "_meta" is there.
struct RootListing {
  std::vector<fs::path> folders;
  bool has_meta = false;
};

// The root read with one open and one directory read, folder types taken from the listing
// itself (a link or an unknown type is looked up). Null when the folder cannot be opened or
// read: the caller then takes the path that reports why.
std::optional<RootListing> read_root(const fs::path& root) {
  const core::UniqueFd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int fd = folder.get();
  if (fd < 0) return std::nullopt;
  RootListing out;
  std::vector<std::string> names;
  alignas(8) char buf[16384];
  for (;;) {
    ssize_t n = ::getdents64(fd, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buf + at);
      at += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '_') {
        if (std::strcmp(name, "_meta") == 0) out.has_meta = true;
        continue;
      }
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      bool dir = d->d_type == DT_DIR;
      if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
        struct stat st;
        dir = ::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
      }
      if (dir) names.emplace_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  out.folders.reserve(names.size());
  for (const auto& name : names) out.folders.push_back(root / name);
  return out;
}

// The slow path of detection, for a root that cannot be opened as a folder (missing, not a
// folder, not readable): the same answers and errors as listing it entry by entry.
core::Result<std::optional<RootListing>> root_by_entries(const fs::path& root) {
  std::error_code ec;
  auto st = fs::status(root, ec);
  if (ec || st.type() == fs::file_type::not_found) return std::optional<RootListing>{};
  auto entries = MV_TRY(list_folder(root));
  RootListing out;
  out.has_meta = true;  // looked for as before: by opening it
  for (const auto& e : entries) {
    if (e.is_dir && !e.name.starts_with("_")) out.folders.push_back(e.path);
  }
  return std::optional<RootListing>(std::move(out));
}

}  // namespace

core::Result<DetectedVaultVersion> detect_vault_version(const std::optional<std::string>& vault_path) {
  auto root = MV_TRY(core::resolve_vault_root(vault_path));
  // Read afresh on every call: the vault may change between two calls.
  std::optional<RootListing> listing = read_root(root);
  if (!listing) {
    auto slow = MV_TRY(root_by_entries(root));
    if (!slow) return DetectedVaultVersion{0, "Vuvod directory does not exist"};
    listing = std::move(slow);
  }

  for (const auto& folder : listing->folders) {
    if (!is_company_folder(folder)) continue;
    if (entry_exists(folder / "company.json") && has_non_meta_subfolder(folder))
      return DetectedVaultVersion{1, "Old company-centric vault format detected"};
    if (has_legacy_patient_folders(folder))
      return DetectedVaultVersion{1, "Old company-centric vault format detected (unmigrated patient folders)"};
  }

  // Without a "_meta" entry in the listing there is no version file to open.
  if (listing->has_meta) {
    if (auto v = read_version_file(root)) return DetectedVaultVersion{*v, "Vuvod version " + std::to_string(*v)};
  }

  for (const auto& folder : listing->folders)
    if (holds_person_file(folder)) return DetectedVaultVersion{2, "Person-centric vault format (no version file)"};
  return DetectedVaultVersion{0, "Empty or unrecognized vault"};
}

core::Status write_version_file(const fs::path& root) {
  return frontmatter::write_atomic(root, root / "_meta" / "vault_version.json",
                                   core::dump_pretty(nlohmann::json{{"version", 2}}));
}

}  // namespace mv::migration
