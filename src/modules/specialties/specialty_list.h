#pragma once

// The vault's specialties list (`_meta/specialties.json`) and its entries, with their JSON
// forms: strict reading of the file text, reading of one entry from a command argument, the
// pretty file form and the compact result form.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/record.h"

namespace mv::specialties {

struct SpecialtyDefinition {
  std::string name;
  std::string icon;
  bool has_episodes = false;
  bool always_create = false;
  std::optional<std::string> system_prompt;
  bool is_primary = false;
  // Keys this record does not name, with their values, in byte order of the key.
  std::map<std::string, nlohmann::json> extra;

  bool operator==(const SpecialtyDefinition&) const = default;
  static const core::Record<SpecialtyDefinition>& record_spec();
};

struct SpecialtiesList {
  std::vector<SpecialtyDefinition> specialties;
  std::map<std::string, nlohmann::json> extra;

  bool operator==(const SpecialtiesList&) const = default;
  static const core::Record<SpecialtiesList>& record_spec();
};

// Reads one entry from a parsed JSON value. The error is the reader's message
// ("missing field `name`", "duplicate field `hasEpisodes`", "invalid type: ...").
std::expected<SpecialtyDefinition, std::string> specialty_from_json(const nlohmann::json& v);

// Reads the file's text: exactly one JSON object (no byte-order mark, nothing after it), a
// repeated known key refused. The caller has checked that the bytes are UTF-8.
std::expected<SpecialtiesList, std::string> specialties_list_from_text(std::string_view text);

nlohmann::ordered_json specialty_to_json(const SpecialtyDefinition& s);
nlohmann::ordered_json specialties_list_to_json(const SpecialtiesList& list);
// Array of entries, the result of `get_specialties_list`.
nlohmann::ordered_json specialties_to_json(const std::vector<SpecialtyDefinition>& list);

// The file's pretty form: two-space indentation, no line break after the final "}".
std::string specialties_list_to_text(const SpecialtiesList& list);

}  // namespace mv::specialties
