#include "modules/reports/appointment_fields.h"

#include <array>
#include <bitset>

#include "core/value.h"

namespace mv::reports {

namespace {

using enum FlatFieldKind;

// Every field of ReportFrontmatter, in its declaration order. A key that is not here is passed
// over by the record, as it is by the line reader.
constexpr std::array<FlatField, 13> kFields = {{
    {"type", Text},
    {"author_specialty", Text},
    {"author_name", Text},
    {"attachment", Text},
    {"status", Status},
    {"error", Text},
    {"title", Text},
    {"appointment_datetime", Text},
    {"created_at", Unsigned},
    {"hours_limitation", Parser},
    {"work_resumption", Parser},
    {"limitations", Parser},
    {"work_capacity_parsed_at", Text},
}};

int field_index(std::string_view key) {
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i].key == key) return static_cast<int>(i);
  return -1;
}

// A scalar of one line as the YAML parser reads it.
struct Scalar {
  bool plain = true;
  std::string_view raw;  // the text between the quotes, or the plain text
  bool doubled_quotes = false;
  std::string text() const {
    if (!doubled_quotes) return std::string(raw);
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      out += raw[i];
      if (raw[i] == '\'') ++i;  // '' stands for one quote
    }
    return out;
  }
  // A plain scalar without text or with a null form is null: the field is absent.
  bool null() const { return plain && (raw.empty() || core::is_null_form(raw)); }
};

// The length of the character at `s[i]` when the YAML reader takes it inside a scalar as an
// ordinary printable character; 0 for a tab, a control character, a line break of its own
// (U+0085, U+2028, U+2029), a byte-order mark, a non-character U+FFFE/U+FFFF, or a broken
// sequence.
std::size_t printable_at(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return b >= 0x20 && b < 0x7F ? 1 : 0;
  std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (n == 0 || b > 0xF4 || i + n > s.size()) return 0;
  char32_t cp = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are broken sequences.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp < 0xA0 || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) return 0;
  return n;
}

bool only_spaces(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The quoted scalar that `v` begins with (its quote `q`), followed by nothing but spaces; none
// when it does not end on its line, holds an escape (double quotes) or anything that is not an
// ordinary printable character.
std::optional<Scalar> quoted(std::string_view v, char q) {
  Scalar s{.plain = false};
  for (std::size_t i = 1; i < v.size();) {
    if (v[i] == q) {
      if (q == '\'' && i + 1 < v.size() && v[i + 1] == '\'') {
        s.doubled_quotes = true;
        i += 2;
        continue;
      }
      s.raw = v.substr(1, i - 1);
      if (!only_spaces(v.substr(i + 1))) return std::nullopt;
      return s;
    }
    if (v[i] == '\\' && q == '"') return std::nullopt;
    std::size_t n = printable_at(v, i);
    if (n == 0) return std::nullopt;
    i += n;
  }
  return std::nullopt;
}

// The characters that a plain scalar cannot begin with (or, for "-", "?" and ":", begins with
// only in some cases, which are left to the parser).
constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";

// The value of a line after its "key:", as the YAML parser reads it when it is a scalar on this
// one line; none for anything else (a nested node, a comment, a tag, an anchor, an alias, a
// block scalar, a value that would go on to the next line).
std::optional<Scalar> line_value(std::string_view v) {
  if (!v.empty() && v[0] != ' ') return std::nullopt;
  std::size_t from = v.find_first_not_of(' ');
  if (from == std::string_view::npos) return Scalar{};
  v.remove_prefix(from);
  if (v[0] == '\'' || v[0] == '"') return quoted(v, v[0]);
  if (kIndicators.find(v[0]) != std::string_view::npos) return std::nullopt;
  for (std::size_t i = 0; i < v.size();) {
    char c = v[i];
    // ": " (or a colon at the end) would start a nested mapping, " #" a comment.
    if (c == ':' && (i + 1 == v.size() || v[i + 1] == ' ')) return std::nullopt;
    if (c == ' ' && i + 1 < v.size() && v[i + 1] == '#') return std::nullopt;
    std::size_t n = printable_at(v, i);
    if (n == 0) return std::nullopt;
    i += n;
  }
  Scalar s;
  s.raw = v.substr(0, v.find_last_not_of(' ') + 1);
  return s;
}

bool key_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

constexpr std::size_t kLongestKey = 128;

}  // namespace

std::span<const FlatField> flat_report_fields() { return kFields; }

std::optional<AppointmentFields> read_flat_appointment_fields(std::string_view yaml) {
  AppointmentFields out;
  std::bitset<kFields.size()> seen;
  bool invalid = false;
  while (!yaml.empty()) {
    std::size_t nl = yaml.find('\n');
    std::string_view line = yaml.substr(0, nl);
    yaml.remove_prefix(nl == std::string_view::npos ? yaml.size() : nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    std::size_t k = 0;
    while (k < line.size() && k <= kLongestKey && key_char(line[k])) ++k;
    if (k == 0 || k > kLongestKey || k == line.size() || line[k] != ':') return std::nullopt;
    auto value = line_value(line.substr(k + 1));
    if (!value) return std::nullopt;
    int f = field_index(line.substr(0, k));
    if (f < 0) continue;  // a key the record passes over
    if (kFields[f].kind == Parser) return std::nullopt;
    // The record refuses a repeated field (null or not); every line is still looked at, since
    // a line past this reader's reach leaves the verdict to the parser.
    if (seen[f]) invalid = true;
    seen[f] = true;
    if (invalid || value->null()) continue;
    switch (kFields[f].kind) {
      case Text: {
        std::string_view key = kFields[f].key;
        if (key == "type") out.type = value->text();
        if (key == "title") out.title = value->text();
        if (key == "appointment_datetime") out.appointment_datetime = value->text();
        break;
      }
      case Status:
        out.status = core::enum_from_text<ReportStatus>(value->text());
        if (!out.status) invalid = true;
        break;
      case Unsigned: {
        // Only an untagged plain integer that fits 64 bits reads as a number; a quoted one is
        // text, which the field refuses.
        if (!value->plain) {
          invalid = true;
          break;
        }
        auto v = core::resolve_plain_scalar(value->raw);
        if (v && v->kind() == core::Value::Kind::UInt)
          out.created_at = v->as_uint();
        else
          invalid = true;
        break;
      }
      case Parser:
        break;
    }
  }
  if (invalid) return AppointmentFields{};
  return out;
}

AppointmentFields appointment_fields_of_yaml(std::string_view yaml) {
  if (auto flat = read_flat_appointment_fields(yaml)) return std::move(*flat);
  ReportFrontmatter fm = report_frontmatter_of_yaml(yaml);
  return AppointmentFields{fm.status, std::move(fm.type), std::move(fm.title), std::move(fm.appointment_datetime),
                           fm.created_at};
}

}  // namespace mv::reports
