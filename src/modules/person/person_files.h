#pragma once

// The record file of a person folder: person.md (front matter and notes), and the older
// person.json / patient.json forms that the first load converts to person.md.

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "core/error.h"
#include "modules/person/person_metadata.h"

namespace mv::person {

// The person's record; none when the folder holds no record file (or does not exist). Loading
// an older JSON form writes person.md at once and removes the JSON files. With `unread_keys`
// (front-matter keys of text fields the caller does not use), person.md is read as
// parse_frontmatter reads it with them: those fields may hold an empty text instead of theirs.
core::Result<std::optional<PersonMetadata>> load_person(const std::filesystem::path& vault_root,
                                                        std::string_view folder,
                                                        std::span<const std::string_view> unread_keys = {});

// Writes person.md (front matter without notes, the notes as the body), creating the folder,
// then removes any person.json / patient.json left in it.
core::Status write_person_file(const std::filesystem::path& vault_root, std::string_view folder,
                               const PersonMetadata& record);

// The legacy conversions of a person.json value before it is read as a record: "profession"
// moves to an empty `job_title`.
void apply_profession_rule(nlohmann::json& doc);
// Each name of `linked_organizations` without a company link of that name becomes a
// "professional" link; the list is emptied.
void convert_linked_organizations(PersonMetadata& record);

}  // namespace mv::person
