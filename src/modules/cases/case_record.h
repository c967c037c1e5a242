#pragma once

// One case of one person: a name of its own under which several of the person's episodes are
// grouped (the episodes name the case in their metadata; the case holds no list of them).

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/value.h"

namespace mv::core {
template <class T>
class Record;
}

namespace mv::cases {

struct CaseDefinition {
  std::string id;
  std::string label;
  std::uint64_t created_at = 0;
  std::uint64_t updated_at = 0;
  std::optional<std::string> notes;
  // Keys of the stored record that name no field, by key.
  std::map<std::string, core::Value> extra_fields;
  bool operator==(const CaseDefinition&) const = default;
  static const core::Record<CaseDefinition>& record_spec();
};

// The JSON form: "id", "label", "createdAt", "updatedAt", "notes" when present, the extra keys.
nlohmann::ordered_json to_json(const CaseDefinition& c);

// The front-matter YAML (without "notes": the notes are the file's body).
std::expected<std::string, std::string> case_to_yaml(const CaseDefinition& c);
// A stored record read strictly: "createdAt"/"updatedAt" or "created_at"/"updated_at", each
// field once; a "notes" key of the front matter is read past and dropped.
std::expected<CaseDefinition, std::string> case_from_yaml(std::string_view yaml);
// The older JSON file of a case (its notes under "notes"); trailing white space allowed.
std::expected<CaseDefinition, std::string> case_from_json_text(std::string_view json);

// A given label replaces the label; given notes replace the notes, or clear them when blank.
void apply_case_update(CaseDefinition& c, const std::optional<std::string>& label,
                       const std::optional<std::string>& notes);

}  // namespace mv::cases
