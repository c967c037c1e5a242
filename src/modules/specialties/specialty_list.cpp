#include "modules/specialties/specialty_list.h"

#include <set>

#include "core/json_node.h"
#include "core/json_util.h"

namespace mv::specialties {

namespace {

using nlohmann::json;

std::string missing(std::string_view key) { return "missing field `" + std::string(key) + "`"; }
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

// Reads a boolean member into `out` unless the same field was given already under its other
// spelling.
std::expected<void, std::string> read_flag(const json& v, std::string_view field, std::optional<bool>& out) {
  if (out) return std::unexpected(duplicate(field));
  auto b = core::json_to_bool(v);
  if (!b) return std::unexpected(b.error());
  out = *b;
  return {};
}

}  // namespace

std::expected<SpecialtyDefinition, std::string> specialty_from_json(const json& v) {
  if (!v.is_object()) return std::unexpected(core::json_invalid_type(v, "struct SpecialtyDefinition"));
  SpecialtyDefinition s;
  std::optional<std::string> name, icon;
  std::optional<bool> has_episodes, always_create, is_primary;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    const json& value = it.value();
    std::string_view field = canonical_entry_key(key);
    if (field == "name") {
      auto r = core::json_to_string(value);
      if (!r) return std::unexpected(r.error());
      name = std::move(*r);
    } else if (field == "icon") {
      auto r = core::json_to_string(value);
      if (!r) return std::unexpected(r.error());
      icon = std::move(*r);
    } else if (field == "hasEpisodes") {
      if (auto r = read_flag(value, field, has_episodes); !r) return std::unexpected(r.error());
    } else if (field == "alwaysCreate") {
      if (auto r = read_flag(value, field, always_create); !r) return std::unexpected(r.error());
    } else if (field == "isPrimary") {
      if (auto r = read_flag(value, field, is_primary); !r) return std::unexpected(r.error());
    } else if (field == "systemPrompt") {
      if (!value.is_null()) {
        auto r = core::json_to_string(value);
        if (!r) return std::unexpected(r.error());
        s.system_prompt = std::move(*r);
      }
    } else {
      s.extra[key] = value;
    }
  }
  if (!name) return std::unexpected(missing("name"));
  if (!has_episodes) return std::unexpected(missing("hasEpisodes"));
  if (!always_create) return std::unexpected(missing("alwaysCreate"));
  s.name = std::move(*name);
  s.icon = icon.value_or("");
  s.has_episodes = *has_episodes;
  s.always_create = *always_create;
  s.is_primary = is_primary.value_or(false);
  return s;
}

std::expected<SpecialtiesList, std::string> specialties_list_from_text(std::string_view text) {
  auto node = core::parse_json_node(text);
  if (!node) return std::unexpected(std::move(node.error()));
  if (auto repeated = repeated_known_key(*node)) return std::unexpected(std::move(*repeated));
  const json doc = core::json_from_node(*node);
  if (!doc.is_object()) return std::unexpected(core::json_invalid_type(doc, "struct SpecialtiesList"));
  SpecialtiesList list;
  bool have_list = false;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "specialties") {
      list.extra[it.key()] = it.value();
      continue;
    }
    have_list = true;
    if (!it.value().is_array()) return std::unexpected(core::json_invalid_type(it.value(), "a sequence"));
    for (const auto& element : it.value()) {
      auto entry = specialty_from_json(element);
      if (!entry) return std::unexpected(entry.error());
      list.specialties.push_back(std::move(*entry));
    }
  }
  if (!have_list) return std::unexpected(missing("specialties"));
  return list;
}

nlohmann::ordered_json specialty_to_json(const SpecialtyDefinition& s) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["name"] = s.name;
  out["icon"] = s.icon;
  out["hasEpisodes"] = s.has_episodes;
  out["alwaysCreate"] = s.always_create;
  if (s.system_prompt) out["systemPrompt"] = *s.system_prompt;
  if (s.is_primary) out["isPrimary"] = true;
  for (const auto& [key, value] : s.extra) {
    // A retained key never names a known field, so it cannot overwrite one.
    out[key] = nlohmann::ordered_json(value);
  }
  return out;
}

nlohmann::ordered_json specialties_to_json(const std::vector<SpecialtyDefinition>& list) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& s : list) out.push_back(specialty_to_json(s));
  return out;
}

nlohmann::ordered_json specialties_list_to_json(const SpecialtiesList& list) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["specialties"] = specialties_to_json(list.specialties);
  for (const auto& [key, value] : list.extra) out[key] = nlohmann::ordered_json(value);
  return out;
}

std::string specialties_list_to_text(const SpecialtiesList& list) { return core::dump_pretty(specialties_list_to_json(list)); }

}  // namespace mv::specialties
