#include "modules/specialties/specialty_list.h"

#include <set>

#include "core/json_node.h"
#include "core/json_util.h"

namespace mv::specialties {

namespace {

using nlohmann::json;

std::string duplicate(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

// The known key an entry's member names, with its alternative spelling folded in; empty for
// a key the entry keeps as another key.
std::string_view canonical_entry_key(std::string_view key) {
  if (key == "name" || key == "icon" || key == "hasEpisodes" || key == "alwaysCreate" || key == "systemPrompt" ||
      key == "isPrimary")
    return key;
  if (key == "has_episodes") return "hasEpisodes";
  if (key == "always_create") return "alwaysCreate";
  if (key == "is_primary") return "isPrimary";
  return {};
}

// The first key given twice where the reader must refuse that: `specialties` at the top, and
// the known keys of each entry (a key and its other spelling count as one). The generic value
// keeps only the last of repeated keys, so the node tree read from the text is the place to see them.
std::optional<std::string> repeated_known_key(const core::JsonNode& doc) {
  if (!doc.is_object()) return std::nullopt;
  const core::JsonNode* list = nullptr;
  for (std::size_t i = 0; i < doc.keys.size(); ++i) {
    if (doc.keys[i] != "specialties") continue;
    if (list != nullptr) return duplicate("specialties");
    list = &doc.children[i];
  }
  if (list == nullptr || !list->is_array()) return std::nullopt;
  for (const auto& entry : list->children) {
    if (!entry.is_object()) continue;
    std::set<std::string_view> seen;
    for (const auto& key : entry.keys) {
      std::string_view known = canonical_entry_key(key);
      if (!known.empty() && !seen.insert(known).second) return duplicate(known);
    }
  }
  return std::nullopt;
}

}  // namespace

// An entry takes hasEpisodes, alwaysCreate and isPrimary in either spelling.
const core::Record<SpecialtyDefinition>& SpecialtyDefinition::record_spec() {
  static const auto spec = core::Record<SpecialtyDefinition>("SpecialtyDefinition", core::Absent::Omit)
                               .required("name", &SpecialtyDefinition::name)
                               .field("icon", &SpecialtyDefinition::icon)
                               .required("hasEpisodes", &SpecialtyDefinition::has_episodes)
                               .alias("has_episodes")
                               .required("alwaysCreate", &SpecialtyDefinition::always_create)
                               .alias("always_create")
                               .field("systemPrompt", &SpecialtyDefinition::system_prompt)
                               .field("isPrimary", &SpecialtyDefinition::is_primary)
                               .alias("is_primary")
                               .only_when_true()
                               .catch_all(&SpecialtyDefinition::extra);
  return spec;
}

const core::Record<SpecialtiesList>& SpecialtiesList::record_spec() {
  static const auto spec = core::Record<SpecialtiesList>("SpecialtiesList")
                               .required("specialties", &SpecialtiesList::specialties)
                               .catch_all(&SpecialtiesList::extra);
  return spec;
}

std::expected<SpecialtyDefinition, std::string> specialty_from_json(const json& v) {
  return core::from_json_value<SpecialtyDefinition>(v);
}

std::expected<SpecialtiesList, std::string> specialties_list_from_text(std::string_view text) {
  auto node = core::parse_json_node(text);
  if (!node) return std::unexpected(std::move(node.error()));
  if (auto repeated = repeated_known_key(*node)) return std::unexpected(std::move(*repeated));
  return core::from_json_value<SpecialtiesList>(core::json_from_node(*node));
}

nlohmann::ordered_json specialty_to_json(const SpecialtyDefinition& s) { return core::to_json_value(s); }

nlohmann::ordered_json specialties_to_json(const std::vector<SpecialtyDefinition>& list) {
  return core::to_json_value(list);
}

nlohmann::ordered_json specialties_list_to_json(const SpecialtiesList& list) { return core::to_json_value(list); }

std::string specialties_list_to_text(const SpecialtiesList& list) {
  return core::dump_pretty(specialties_list_to_json(list));
}

}  // namespace mv::specialties
