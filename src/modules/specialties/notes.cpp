/*
 * Stores and reads consultation notes as Markdown files whose front matter holds the title and two
 * times. Saving checks the path segments, makes sure the folder exists, settles on a file name and
 * hands the fields and content to the front matter writer. Reading goes the other way: a line scan
 * fetches each front matter value, undoing the quoting or falling back to a YAML parse for block
 * scalars, and the rest of the text becomes the content. Both share the folder lookup, and a save
 * that replaces a note uses the same line scan to keep its creation time.
 */
#include "modules/specialties/notes.h"

#include <nlohmann/json.hpp>

#include "core/text.h"
#include "core/value.h"
#include "core/vault_path.h"
#include "modules/frontmatter/frontmatter.h"
#include "modules/specialties/consultation_folders.h"
#include "modules/specialties/note_slug.h"

namespace mv::specialties {

namespace fs = std::filesystem;

namespace {

// Reads hex digits of either case, four bits at a time, so "41" gives 4 * 16 + 1 = 65. Any other
// character makes the whole result empty. Eight digits just fill the 32 bits, which is the longest
// run the caller passes.
std::optional<std::uint32_t> hex_value(std::string_view h) {
  std::uint32_t v = 0;
  for (char ch : h) {
    v <<= 4;
    if (ch >= '0' && ch <= '9')
      v |= static_cast<std::uint32_t>(ch - '0');
    else if (ch >= 'a' && ch <= 'f')
      v |= static_cast<std::uint32_t>(ch - 'a' + 10);
    else if (ch >= 'A' && ch <= 'F')
      v |= static_cast<std::uint32_t>(ch - 'A' + 10);
    else
      return std::nullopt;
  }
  return v;
}

// The text of a double-quoted YAML scalar on one line; an escape it does not know is kept as
// it stands.
std::string undo_double_quotes(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    // A backslash that is the last character has nothing to escape and is kept as text.
    if (c != '\\' || i + 1 >= in.size()) {
      out += c;
      continue;
    }
    char e = in[++i];
    std::size_t hex_len = e == 'x' ? 2 : e == 'u' ? 4 : e == 'U' ? 8 : 0;
    if (hex_len != 0) {
      // Here i stands on the x, u or U, so the digits end at i + hex_len, which must still be
      // inside the text. For \x41 that is 1 + 2 = 3 in a text of 4 characters, and the result is
      // "A".
      auto v = i + hex_len < in.size() ? hex_value(in.substr(i + 1, hex_len)) : std::nullopt;
      // Surrogates and values above 0x10FFFF are not characters and have no UTF-8 form. For these
      // only the backslash and letter are written, and the loop then copies the digits as ordinary
      // text.
      if (v && *v <= 0x10FFFF && (*v < 0xD800 || *v > 0xDFFF)) {
        core::append_utf8(out, static_cast<char32_t>(*v));
        i += hex_len;
      } else {
        out += '\\';
        out += e;
      }
      continue;
    }
    switch (e) {
      case '0':
        out += '\0';
        break;
      case 'a':
        out += '\a';
        break;
      case 'b':
        out += '\b';
        break;
      case 't':
      case '\t':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'v':
        out += '\v';
        break;
      case 'f':
        out += '\f';
        break;
      case 'r':
        out += '\r';
        break;
      case 'e':
        out += '\x1b';
        break;
      case ' ':
        out += ' ';
        break;
      case '"':
        out += '"';
        break;
      case '/':
        out += '/';
        break;
      case '\\':
        out += '\\';
        break;
      case 'N':
        core::append_utf8(out, 0x85);
        break;
      case '_':
        core::append_utf8(out, 0xA0);
        break;
      case 'L':
        core::append_utf8(out, 0x2028);
        break;
      case 'P':
        core::append_utf8(out, 0x2029);
        break;
      default:
        out += '\\';
        out += e;
    }
  }
  return out;
}

std::string undo_quotes(std::string_view value) {
  // A lone quote character is both first and last; without this check it would be taken for a
  // quoted empty text. The check also keeps front() away from an empty value.
  if (value.size() < 2) return std::string(value);
  char q = value.front();
  if ((q != '\'' && q != '"') || value.back() != q) return std::string(value);
  std::string_view inner = value.substr(1, value.size() - 2);
  if (q == '"') return undo_double_quotes(inner);
  std::string out;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    // Inside single quotes the only escape is a doubled quote: one is copied and the second
    // skipped, so 'it''s' gives it's.
    if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
  }
  return out;
}

// The text of a key whose value is a block scalar, read as YAML.
std::optional<std::string> block_value(std::string_view frontmatter, std::string_view key) {
  // Parses the whole front matter, not just the one key, because the scalar's lines only have
  // meaning with their indentation. When that fails, or the value is not a string, the empty
  // result sends the caller back to the text on the key's own line.
  auto doc = core::parse_yaml_value(frontmatter);
  if (!doc || !doc->is_mapping()) return std::nullopt;
  const core::Value* v = doc->find(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->as_string();
}

fs::path child_path(const fs::path& base, std::string_view name) { return base / fs::path(std::string(name)); }

}  // namespace

std::optional<std::string> frontmatter_line_value(std::string_view text, std::string_view key) {
  auto split = frontmatter::split_frontmatter(text);
  if (!split) return std::nullopt;
  std::string_view fm = split->frontmatter;
  while (!fm.empty()) {
    std::size_t nl = fm.find('\n');
    std::string_view line = fm.substr(0, nl);
    // Without a line break this is the last line, and emptying the rest ends the loop.
    fm = nl == std::string_view::npos ? std::string_view{} : fm.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = core::trim_white_space(line);
    // The size check comes first so that line[key.size()] exists. The colon must follow the key
    // directly: "created: x" matches the key "created", while "created_by: x" does not.
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':') {
      std::string_view value = core::trim_white_space(line.substr(key.size() + 1));
      // A text with line breaks is written as a block scalar; its lines follow the key's line.
      if (value.starts_with('|') || value.starts_with('>')) {
        // The parse gets the full front matter from the split, since fm has already been cut past
        // this line.
        if (auto block = block_value(split->frontmatter, key)) return block;
      }
      return undo_quotes(value);
    }
  }
  return std::nullopt;
}

std::string note_body(std::string_view text) {
  auto split = frontmatter::split_frontmatter(text);
  // Text without front matter is returned unchanged, so its leading white space stays.
  if (!split) return std::string(text);
  return std::string(core::trim_white_space_start(split->body));
}

const core::Record<ConsultationNoteFrontmatter>& ConsultationNoteFrontmatter::record_spec() {
  using F = ConsultationNoteFrontmatter;
  // Built once, on the first call, and shared afterwards. The key names are the ones
  // read_consultation_note scans for, so a key renamed here must be renamed there too.
  static const auto spec = core::Record<F>("ConsultationNoteFrontmatter")
                               .required("title", &F::title)
                               .required("created", &F::created)
                               .required("updated", &F::updated);
  return spec;
}

// An empty filename means a new note under a generated name; otherwise the named file is written,
// whether or not it exists yet. The location parts are checked before they are joined into a path,
// so no folder is created for a refused location. The returned name is what read_consultation_note
// needs to find the note again.
core::Result<std::string> save_consultation_note(const NoteLocation& where, std::string_view filename,
                                                 std::string_view title, std::string_view content,
                                                 const LocalTime& now) {
  if (auto ok = core::validate_path_segment(where.patient, "Patient name"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(where.specialty, "Specialty"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(where.episode, "Episode"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(where.consultation, "Consultation"); !ok)
    return std::unexpected(ok.error());
  auto folder =
      consultation_folder(where.vault_path, where.patient, where.specialty, where.episode, where.consultation);
  if (!folder) return std::unexpected(folder.error());
  if (auto ok = ensure_folder(*folder); !ok) return std::unexpected(ok.error());

  const std::string moment = rfc3339(now);
  // A new note is created and updated at the same moment. Only the creation time may be changed
  // below.
  ConsultationNoteFrontmatter fm{std::string(title), moment, moment};
  std::string name;
  if (!filename.empty()) {
    if (auto ok = core::validate_path_segment(filename, "Filename"); !ok) return std::unexpected(ok.error());
    name = std::string(filename);
    fs::path target = child_path(*folder, name);
    // Replacing a note keeps its first creation time and moves only the update time. If the old
    // file cannot be read or has no such key, the current moment stands for both.
    if (path_exists(target)) {
      if (auto old = core::read_text_file(target)) {
        if (auto created = frontmatter_line_value(*old, "created")) fm.created = std::move(*created);
      }
    }
  } else {
    std::string slug = note_file_slug(title);
    // A title without letters or numbers, such as "!!!", gives an empty slug.
    if (slug.empty()) slug = "note";
    const std::string base = note_stamp(now) + "_" + slug;
    name = base + ".md";
    // Names grow only as far as needed. At 14:05:09 on 2025-03-07 the title "Knee" gives
    // 2025-03-07_1405_knee.md, then 2025-03-07_1405_knee-09.md if that is taken, then
    // 2025-03-07_1405_knee-09-2.md.
    if (path_exists(child_path(*folder, name))) {
      const std::string with_second = base + "-" + two_digit_second(now);
      name = with_second + ".md";
      // Never replace an earlier note of the same minute, slug and second.
      for (int n = 2; path_exists(child_path(*folder, name)); ++n) name = with_second + "-" + std::to_string(n) + ".md";
    }
  }
  // <vault>/<person>/<specialty>/<episode>/<consultation>
  const fs::path vault = folder->parent_path().parent_path().parent_path().parent_path();
  if (auto ok = frontmatter::write_frontmatter_file(vault, child_path(*folder, name), fm, content); !ok)
    return std::unexpected(ok.error());
  return name;
}

core::Result<ConsultationNote> read_consultation_note(const NoteLocation& where, std::string_view filename) {
  if (auto ok = core::validate_path_segment(where.patient, "Patient name"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(where.specialty, "Specialty"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(where.episode, "Episode"); !ok) return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(where.consultation, "Consultation"); !ok)
    return std::unexpected(ok.error());
  if (auto ok = core::validate_path_segment(filename, "Filename"); !ok) return std::unexpected(ok.error());
  auto folder =
      consultation_folder(where.vault_path, where.patient, where.specialty, where.episode, where.consultation);
  if (!folder) return std::unexpected(folder.error());
  fs::path target = child_path(*folder, filename);
  // Checked apart from the read so that a missing note gets its own error, naming the file.
  if (!path_exists(target))
    return core::fail(core::MavrelError::file_not_found("Note '" + std::string(filename) + "' not found"));
  auto text = core::read_text_file(target);
  if (!text) return std::unexpected(text.error());
  ConsultationNote note;
  // A missing key becomes an empty string, not an error, so a Markdown file without front matter
  // still opens, with its whole text as the content.
  note.title = frontmatter_line_value(*text, "title").value_or("");
  note.created = frontmatter_line_value(*text, "created").value_or("");
  note.updated = frontmatter_line_value(*text, "updated").value_or("");
  note.content = note_body(*text);
  return note;
}

const core::Record<ConsultationNote>& ConsultationNote::record_spec() {
  using N = ConsultationNote;
  static const auto spec = core::Record<N>("ConsultationNote")
                               .required("title", &N::title)
                               .required("content", &N::content)
                               .required("created", &N::created)
                               .required("updated", &N::updated);
  return spec;
}

nlohmann::json consultation_note_to_json(const ConsultationNote& note) {
  return nlohmann::json{
      {"title", note.title}, {"content", note.content}, {"created", note.created}, {"updated", note.updated}};
}

}  // namespace mv::specialties
