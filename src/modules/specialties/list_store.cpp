#include "modules/specialties/list_store.h"

#include <system_error>

#include "core/text.h"
#include "core/vault_path.h"
#include "modules/frontmatter/atomic_write.h"
#include "modules/specialties/builtin.h"

namespace mv::specialties {

namespace fs = std::filesystem;

core::Result<std::vector<SpecialtyDefinition>> get_specialties_list(const std::optional<std::string>& vault_path) {
  auto root = core::resolve_vault_root(vault_path);
  if (!root) return std::unexpected(root.error());
  auto list = load_specialties_list(*root);
  if (!list) return std::unexpected(list.error());
  ensure_primary_specialty(*list);
  return std::move(list->specialties);
}

core::Status save_specialties_list(const std::vector<SpecialtyDefinition>& entries,
                                   const std::optional<std::string>& vault_path) {
  // Exactly one entry is primary, and it has episodes: the primary is the default specialty
  // of episodes and reports, so a second primary (which readers would take first) or a
  // primary without episodes is refused.
  std::size_t primaries = 0;
  bool primary_has_episodes = false;
  for (const auto& s : entries) {
    if (!s.is_primary) continue;
    ++primaries;
    primary_has_episodes = s.has_episodes;
  }
  if (primaries != 1 || !primary_has_episodes)
    return core::fail(
        core::MavrelError::validation("Exactly one domain must be marked as primary and have episodes enabled"));
  // Every name becomes a folder name inside person folders.
  for (const auto& s : entries)
    if (auto ok = core::validate_path_segment(s.name, "Specialty name"); !ok) return ok;

  auto root = core::resolve_vault_root(vault_path);
  if (!root) return std::unexpected(root.error());
  const fs::path file = specialties_file(*root);
  std::error_code ec;
  if (!fs::exists(file.parent_path(), ec)) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }

  SpecialtiesList list;
  if (auto old_text = core::read_text_file(file)) {
    if (auto old = specialties_list_from_text(*old_text)) list.extra = std::move(old->extra);
  }
  list.specialties = entries;
  std::string text;
  try {
    text = specialties_list_to_text(list);
  } catch (const std::exception& e) {
    return core::fail(core::error_from_json(e.what()));
  }
  return frontmatter::write_atomic(*root, file, text);
}

}  // namespace mv::specialties
