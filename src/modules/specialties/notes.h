#pragma once

// Consultation notes: one Markdown file per note in a consultation folder, with the front
// matter `title`, `created`, `updated`.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/error.h"
#include "core/record.h"
#include "modules/specialties/time_stamps.h"

namespace mv::specialties {

struct ConsultationNoteFrontmatter {
  std::string title;
  std::string created;
  std::string updated;
  static const core::Record<ConsultationNoteFrontmatter>& record_spec();
};

struct ConsultationNote {
  std::string title;
  std::string content;
  std::string created;
  std::string updated;
  static const core::Record<ConsultationNote>& record_spec();
};

struct NoteLocation {
  std::optional<std::string> vault_path;
  std::string patient;
  std::string specialty;
  std::string episode;
  std::string consultation;
};

// The value of one front-matter key found by a line scan (not a YAML reading): the first line
// that, trimmed, begins with "<key>:". A value in quotes comes back with the quoting undone,
// so a title saved and read back any number of times stays the same.
std::optional<std::string> frontmatter_line_value(std::string_view text, std::string_view key);

// The text after the front matter with its leading white space removed, or the whole text
// when it has none.
std::string note_body(std::string_view text);

// Writes a new note (empty `filename`) or replaces the named one; gives its file name. All
// times and names use the moment `now`.
core::Result<std::string> save_consultation_note(const NoteLocation& where, std::string_view filename,
                                                 std::string_view title, std::string_view content,
                                                 const LocalTime& now);

core::Result<ConsultationNote> read_consultation_note(const NoteLocation& where, std::string_view filename);

nlohmann::json consultation_note_to_json(const ConsultationNote& note);

}  // namespace mv::specialties
