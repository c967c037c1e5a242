/*
 * Parses and edits to-do text line by line, without touching any file. Readers cut the text with
 * split_lines, trim each line and let the headings drive a small state: whether the items below
 * are referrals and which date applies. The insert functions work on the same views, add the new
 * line and build a fresh string with join_lines, so the original text must outlive the views.
 * Counting and collecting share next_referral_flag, which keeps their idea of a referral the same.
 */
#include "modules/todos/todo_text.h"

#include <nlohmann/json.hpp>

#include "core/slug.h"
#include "core/text.h"

namespace mv::todos {

namespace {

using core::trim_white_space;

// The level is the number of leading "#"; the text is a view into the line it came from.
struct Heading {
  std::size_t level = 0;
  std::string_view text;
};

// A trimmed line that begins with "#".
std::optional<Heading> heading_of(std::string_view trimmed) {
  // No space is needed after the marks and the level has no upper limit: "#tag" is a heading of
  // level 1 with the text "tag".
  if (!trimmed.starts_with('#')) return std::nullopt;
  std::size_t level = 0;
  while (level < trimmed.size() && trimmed[level] == '#') ++level;
  return Heading{level, trim_white_space(trimmed.substr(level))};
}

bool is_open_item(std::string_view trimmed) { return trimmed.starts_with("- [ ]"); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first ten characters of a heading text when they read DDDD-DD-DD.
std::optional<std::string> heading_date(std::string_view heading_text) {
  std::string head = core::take_chars(heading_text, 10);
  // The size is in bytes, so a shorter text is refused, and so are ten characters that include a
  // multi-byte one. "2024-05-01 - visit" gives "2024-05-01"; only the shape is checked, so
  // "2024-99-99" passes too.
  if (head.size() != 10) return std::nullopt;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool ok = (i == 4 || i == 7) ? head[i] == '-' : is_digit(head[i]);
    if (!ok) return std::nullopt;
  }
  return head;
}

// The whole heading must match, ignoring ASCII case: "QUICK Notes" does, "Quick notes 2" does not.
bool is_quick_notes(std::string_view heading_text) {
  static constexpr std::string_view kQuickNotes = "quick notes";
  if (heading_text.size() != kQuickNotes.size()) return false;
  for (std::size_t i = 0; i < kQuickNotes.size(); ++i) {
    char c = heading_text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kQuickNotes[i]) return false;
  }
  return true;
}

// A level-1 heading written with a space whose lower-case form contains "todos".
bool is_title_line(std::string_view line) {
  return core::trim_white_space_start(line).starts_with("# ") &&
         core::to_lower(line).find("todos") != std::string::npos;
}

bool is_blank(std::string_view s) { return trim_white_space(s).empty(); }

// Referral state after a heading: on for referral headings, off for to-do headings and for
// other headings of levels 1 to 3, kept under other headings of level 4 or deeper.
bool next_referral_flag(bool flag, const Heading& h) {
  switch (todo_section_kind(h.text)) {
    case TodoSectionKind::Referrals:
      return true;
    case TodoSectionKind::Todos:
      return false;
    case TodoSectionKind::Other:
      break;
  }
  // "### 2024-05-01 - visit" below "## Referrals" ends the referral section, while "#### Details"
  // there leaves it on.
  return h.level <= 3 ? false : flag;
}

// Inserts the item line before the next heading after position h, or at the end.
std::string insert_in_section(std::vector<std::string_view> lines, std::size_t h, std::string_view item_line) {
  // Any heading level stops the search. Blank lines before that heading are passed over, so the
  // item lands directly above the heading and not directly below the last item.
  std::size_t pos = h + 1;
  while (pos < lines.size() && !trim_white_space(lines[pos]).starts_with('#')) ++pos;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), item_line);
  return join_lines(lines);
}

std::string new_document(std::string_view display_name, std::string_view section, std::string_view item_line) {
  std::string out = "# Todos - ";
  out.append(display_name).append("\n\n").append(section).append("\n").append(item_line).append("\n");
  return out;
}

std::string append_section(std::string_view text, std::string_view section, std::string_view item_line) {
  // Trimming first leaves exactly one blank line before the new section, however the old text
  // ended.
  std::string out(core::trim_white_space_end(text));
  out.append("\n\n").append(section).append("\n").append(item_line).append("\n");
  return out;
}

}  // namespace

const core::Record<OpenTodoItem>& OpenTodoItem::record_spec() {
  static const auto spec = core::Record<OpenTodoItem>("OpenTodoItem")
                               .field("patientFolder", &OpenTodoItem::patient_folder)
                               .field("patientName", &OpenTodoItem::patient_name)
                               .field("line", &OpenTodoItem::line)
                               .field("text", &OpenTodoItem::text)
                               .field("date", &OpenTodoItem::date)
                               .field("isReferral", &OpenTodoItem::is_referral);
  return spec;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    // A last line without an LF is taken as it is, including a CR at its end.
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    std::string_view line = text.substr(pos, nl - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    pos = nl + 1;
  }
  return lines;
}

std::string join_lines(const std::vector<std::string_view>& lines) {
  std::string out;
  // Splitting and joining again turns CRLF into LF and adds a missing final LF; an empty list
  // gives a single LF.
  for (const auto& l : lines) out.append(l).push_back('\n');
  if (lines.empty()) out.push_back('\n');
  return out;
}

std::string todo_display_name(std::string_view folder) {
  const std::size_t at = folder.find(" (");
  return std::string(at == std::string_view::npos ? folder : folder.substr(0, at));
}

TodoSectionKind todo_section_kind(std::string_view heading_text) {
  const std::string lower = core::to_lower(heading_text);
  if (lower.find("referral") != std::string::npos) return TodoSectionKind::Referrals;
  if (lower.find("todo") != std::string::npos || lower.find("taken") != std::string::npos)
    return TodoSectionKind::Todos;
  return TodoSectionKind::Other;
}

std::vector<std::string> extract_report_todos(std::string_view report) {
  std::vector<std::string> out;
  bool in_todos = false;
  for (auto line : split_lines(report)) {
    const auto trimmed = trim_white_space(line);
    if (trimmed.empty()) continue;
    if (auto h = heading_of(trimmed)) {
      in_todos = todo_section_kind(h->text) == TodoSectionKind::Todos;
    } else if (in_todos && trimmed.starts_with("- [ ] ")) {
      // The six characters are the marker with its space. That space is required here, so "- [ ]x"
      // is not taken from a report although is_open_item accepts it.
      const auto text = trim_white_space(trimmed.substr(6));
      if (!text.empty()) out.emplace_back(text);
    }
  }
  return out;
}

std::uint32_t count_open_todo_lines(std::string_view text, bool referrals) {
  std::uint32_t count = 0;
  // Items above the first heading count as to-dos, because the state starts as not referral.
  bool flag = false;
  for (auto line : split_lines(text)) {
    const auto trimmed = trim_white_space(line);
    if (trimmed.empty()) continue;
    if (auto h = heading_of(trimmed)) {
      flag = next_referral_flag(flag, *h);
    } else if (is_open_item(trimmed) && flag == referrals) {
      ++count;
    }
  }
  return count;
}

std::string insert_quick_note(std::string_view text, std::string_view item_line, std::string_view display_name) {
  // A blank file is replaced by a new document with a title, since appending would give a section
  // without one.
  if (is_blank(text)) return new_document(display_name, "## Quick notes", item_line);
  auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto h = heading_of(trim_white_space(lines[i]));
    if (h && is_quick_notes(h->text)) return insert_in_section(std::move(lines), i, item_line);
  }
  return append_section(text, "## Quick notes", item_line);
}

std::string insert_referral(std::string_view text, std::string_view item_line, std::string_view display_name) {
  // Three places are tried in order: an existing referral section, the spot below the title, and
  // the end of the text. The first that fits is used.
  auto lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto h = heading_of(trim_white_space(lines[i]));
    if (h && todo_section_kind(h->text) == TodoSectionKind::Referrals) {
      return insert_in_section(std::move(lines), i, item_line);
    }
  }
  for (std::size_t t = 0; t < lines.size(); ++t) {
    if (!is_title_line(lines[t])) continue;
    auto at = lines.begin() + static_cast<std::ptrdiff_t>(t + 1);
    // An existing blank line moves below the new item and separates it from what follows; without
    // one, a blank line is added between the title and the section.
    if (t + 1 < lines.size() && is_blank(lines[t + 1])) {
      lines.insert(at, {std::string_view("## Referrals"), item_line});
    } else {
      lines.insert(at, {std::string_view(), std::string_view("## Referrals"), item_line});
    }
    return join_lines(lines);
  }
  if (is_blank(text)) return new_document(display_name, "## Referrals", item_line);
  return append_section(text, "## Referrals", item_line);
}

std::vector<OpenTodoItem> collect_open_todo_items(std::string_view text, std::string_view folder,
                                                  std::string_view display_name) {
  std::vector<OpenTodoItem> out;
  bool flag = false;
  std::optional<std::string> date;
  for (auto line : split_lines(text)) {
    const auto trimmed = trim_white_space(line);
    if (trimmed.empty()) continue;
    if (auto h = heading_of(trimmed)) {
      flag = next_referral_flag(flag, *h);
      // A dated heading of any level sets the date. Without a date, levels 1 and 2 clear it and
      // deeper ones keep it, so "#### Details" under "### 2024-05-01 - visit" still yields that
      // date.
      if (auto d = heading_date(h->text)) {
        date = std::move(d);
      } else if (h->level <= 2) {
        date.reset();
      }
      continue;
    }
    if (!is_open_item(trimmed)) continue;
    auto item_text = trim_white_space(trimmed.substr(5));
    if (const auto mark = item_text.rfind("*(from:"); mark != std::string_view::npos) {
      item_text = trim_white_space(item_text.substr(0, mark));
    }
    out.push_back(OpenTodoItem{std::string(folder), std::string(display_name), std::string(trimmed),
                               std::string(item_text), date, flag});
  }
  return out;
}

std::string todo_item_line(std::string_view text, std::optional<std::string_view> source) {
  std::string out = "- [ ] ";
  out.append(text);
  // The opening of this mark must stay the same as the one collect_open_todo_items searches for,
  // or sources would show up in the item texts.
  if (source) out.append(" *(from: ").append(*source).append(")*");
  return out;
}

}  // namespace mv::todos
