#pragma once

// The line grammar of a person's to-do file "todo.md" and the pure text operations on it.
// Lines are cut after every LF (a CR before the LF is part of the break); a trimmed line has
// its Unicode white space removed at both ends; blank lines are skipped by every reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"

namespace mv::todos {

enum class TodoSectionKind { Todos, Referrals, Other };

// One open item found in a to-do file.
struct OpenTodoItem {
  std::string patient_folder;
  std::string patient_name;
  std::string line;  // the whole trimmed line: the item's identity when it is ticked later
  std::string text;
  std::optional<std::string> date;
  bool is_referral = false;
  // {"patientFolder", "patientName", "line", "text", "date" (null when none), "isReferral"}
  static const core::Record<OpenTodoItem>& record_spec();
};

// The lines of a text: no LF, no CR before an LF; a final LF opens no further line.
std::vector<std::string_view> split_lines(std::string_view text);
// Lines joined with LF, plus one final LF.
std::string join_lines(const std::vector<std::string_view>& lines);

// The folder name before its first " (": "Anna Berg (1980-01-01)" → "Anna Berg".
std::string todo_display_name(std::string_view folder);

// By the lower-cased heading text: "referral" → Referrals, else "todo" or "taken" → Todos.
TodoSectionKind todo_section_kind(std::string_view heading_text);

// The texts of the "- [ ] " items under to-do headings of a report.
std::vector<std::string> extract_report_todos(std::string_view report);

// Open items in referral sections (referrals true) or in the other sections.
std::uint32_t count_open_todo_lines(std::string_view text, bool referrals);

// The item line added under the first "Quick notes" heading, or a new section.
std::string insert_quick_note(std::string_view text, std::string_view item_line, std::string_view display_name);

// The item line added under the first referral heading, or a new "## Referrals" section.
std::string insert_referral(std::string_view text, std::string_view item_line, std::string_view display_name);

// Every open item of one file, with its section and the date heading in force.
std::vector<OpenTodoItem> collect_open_todo_items(std::string_view text, std::string_view folder,
                                                  std::string_view display_name);

// "- [ ] {text}", with " *(from: {source})*" when a source is given.
std::string todo_item_line(std::string_view text, std::optional<std::string_view> source);

}  // namespace mv::todos
