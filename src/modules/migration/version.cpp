#include "modules/migration/version.h"

#include "core/json_node.h"

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "core/text.h"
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

core::Result<DetectedVaultVersion> detect_vault_version(const std::optional<std::string>& vault_path) {
  auto root = core::resolve_vault_root(vault_path);
  if (!root) return core::fail(std::move(root.error()));
  std::error_code ec;
  auto st = fs::status(*root, ec);
  if (ec || st.type() == fs::file_type::not_found) return DetectedVaultVersion{0, "Vuvod directory does not exist"};

  auto entries = list_folder(*root);
  if (!entries) return core::fail(std::move(entries.error()));
  for (const auto& e : *entries) {
    if (!e.is_dir || e.name.starts_with("_")) continue;
    if (!is_company_folder(e.path)) continue;
    if (entry_exists(e.path / "company.json") && has_non_meta_subfolder(e.path))
      return DetectedVaultVersion{1, "Old company-centric vault format detected"};
    if (has_legacy_patient_folders(e.path))
      return DetectedVaultVersion{1, "Old company-centric vault format detected (unmigrated patient folders)"};
  }

  if (auto v = read_version_file(*root)) return DetectedVaultVersion{*v, "Vuvod version " + std::to_string(*v)};

  // The listing read above serves again: a quick command reads the folder once.
  for (const auto& e : *entries)
    if (e.is_dir && !e.name.starts_with("_") && holds_person_file(e.path))
      return DetectedVaultVersion{2, "Person-centric vault format (no version file)"};
  return DetectedVaultVersion{0, "Empty or unrecognized vault"};
}

core::Status write_version_file(const fs::path& root) {
  return frontmatter::write_atomic(root / "_meta" / "vault_version.json", core::dump_pretty(nlohmann::json{{"version", 2}}));
}

}  // namespace mv::migration
