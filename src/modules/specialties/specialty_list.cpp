#include "modules/specialties/specialty_list.h"

#include <set>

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

// Thrown from the parser callback to stop at a repeated known key or at too deep nesting.
struct StopParse {
  std::string message;
};

constexpr std::size_t kMaxDepth = 128;

// Watches the parse of the file for keys that appear twice in one object where the reader
// must refuse that: `specialties` at the top, and the known keys of each entry. (The parsed
// value keeps only the last of repeated keys, so this is the one place to see them.)
class DuplicateWatch {
 public:
  bool operator()(int /*depth*/, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start: {
        Role role = Role::Other;
        if (frames_.empty()) role = Role::Top;
        else if (frames_.back().role == Role::List) role = Role::Entry;
        push(role);
        break;
      }
      case json::parse_event_t::array_start: {
        Role role = Role::Other;
        if (!frames_.empty() && frames_.back().role == Role::Top && frames_.back().key == "specialties") role = Role::List;
        push(role);
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!frames_.empty()) frames_.pop_back();
        break;
      case json::parse_event_t::key: {
        Frame& f = frames_.back();
        f.key = parsed.get<std::string>();
        std::string_view known;
        if (f.role == Role::Top && f.key == "specialties") known = "specialties";
        if (f.role == Role::Entry) known = canonical_entry_key(f.key);
        if (!known.empty() && !f.seen.insert(std::string(known)).second) throw StopParse{duplicate(known)};
        break;
      }
      case json::parse_event_t::value:
        break;
    }
    return true;
  }

 private:
  enum class Role { Other, Top, List, Entry };
  struct Frame {
    Role role;
    std::string key;
    std::set<std::string> seen;
  };
  void push(Role role) {
    if (frames_.size() >= kMaxDepth) throw StopParse{"recursion limit exceeded"};
    frames_.push_back(Frame{role, {}, {}});
  }
  std::vector<Frame> frames_;
};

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
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(std::string("expected value at line 1 column 1"));
  json doc;
  try {
    doc = json::parse(text.begin(), text.end(), DuplicateWatch{});
  } catch (const StopParse& stop) {
    return std::unexpected(stop.message);
  } catch (const json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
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
