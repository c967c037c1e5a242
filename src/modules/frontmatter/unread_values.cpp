#include "modules/frontmatter/unread_values.h"

#include <algorithm>

namespace mv::frontmatter {

namespace {

using Pos = std::size_t;
constexpr Pos npos = std::string_view::npos;

// Whether every character of the text is one the parser takes as it is: printable ASCII, tab,
// LF, CR before LF, and UTF-8 sequences of printable characters. Anything else (a control
// character, a lone CR or one of the parser's own line breaks U+0085, U+2028, U+2029, a
// byte-order mark, a non-character, a broken sequence) leaves the reading to the parser.
bool ordinary_text(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b >= 0x20 && b < 0x7F) {
      ++i;
      continue;
    }
    if (b == '\n' || b == '\t') {
      ++i;
      continue;
    }
    if (b == '\r') {
      if (i + 1 < n && p[i + 1] == '\n') {
        i += 2;
        continue;
      }
      return false;
    }
    const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (len == 0 || b > 0xF4 || i + len > n) return false;
    char32_t cp = b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    if (cp < 0xA0 || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) return false;
    i += len;
  }
  return true;
}

bool key_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// The line starting at `from`: its text without the line end, and where the next line starts.
struct Line {
  std::string_view text;
  Pos next;
};

Line line_at(std::string_view s, Pos from) {
  const Pos nl = s.find('\n', from);
  const Pos end = nl == npos ? s.size() : nl;
  std::string_view text = s.substr(from, end - from);
  if (text.ends_with('\r')) text.remove_suffix(1);
  return Line{text, nl == npos ? s.size() : nl + 1};
}

Pos leading_spaces(std::string_view line) {
  const Pos k = line.find_first_not_of(' ');
  return k == npos ? line.size() : k;
}

Pos skip_spaces(std::string_view s, Pos i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

// Whether what follows a value on its line is nothing, spaces or a comment.
bool only_comment_after(std::string_view line, Pos i) {
  const Pos j = skip_spaces(line, i);
  return j == line.size() || (line[j] == '#' && j > i);
}

bool hex_digits(std::string_view s, Pos at, Pos count, char32_t* value) {
  if (at + count > s.size()) return false;
  char32_t v = 0;
  for (Pos k = at; k < at + count; ++k) {
    const char c = s[k];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return false;
    v = (v << 4) | static_cast<char32_t>(d);
  }
  *value = v;
  return true;
}

// The length of the escape at `s[i]` (a backslash) in a double-quoted scalar; 0 for one the
// parser refuses. A backslash before a line end joins the lines.
Pos escape_length(std::string_view s, Pos i) {
  if (i + 1 >= s.size()) return 0;
  const char c = s[i + 1];
  if (std::string_view("0abt\tnvfre \"/\\N_LP").find(c) != npos) return 2;
  if (c == '\n') return 2;
  if (c == '\r' && i + 2 < s.size() && s[i + 2] == '\n') return 3;
  const Pos digits = c == 'x' ? 2 : c == 'u' ? 4 : c == 'U' ? 8 : 0;
  char32_t v = 0;
  if (digits == 0 || !hex_digits(s, i + 2, digits, &v)) return 0;
  if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return 0;
  return 2 + digits;
}

// Whether the line starting at `s[i]` may go on with a quoted scalar: it begins with a space or
// is empty (a line at the margin is left to the parser).
bool continues_quoted(std::string_view s, Pos i) {
  return i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r');
}

// The end (just past the closing quote) of the quoted scalar opening at `s[open]`, when it
// closes on the same line (`one_line`) or on a later line each of which begins with a space;
// npos otherwise.
Pos quoted_end(std::string_view s, Pos open, bool one_line) {
  const char q = s[open];
  for (Pos i = open + 1; i < s.size();) {
    const char c = s[i];
    if (c == q) {
      if (q == '\'' && i + 1 < s.size() && s[i + 1] == '\'') {
        i += 2;
        continue;
      }
      return i + 1;
    }
    if (c == '\\' && q == '"') {
      const Pos n = escape_length(s, i);
      if (n == 0) return npos;
      const bool joins = s[i + 1] == '\n' || s[i + 1] == '\r';
      if (joins && (one_line || !continues_quoted(s, i + n))) return npos;
      i += n;
      continue;
    }
    if (c == '\n' && (one_line || !continues_quoted(s, i + 1))) return npos;
    ++i;
  }
  return npos;
}

// The end (just past the closing bracket) of the flow collection opening at `line[open]`, when
// it closes on its line; npos otherwise.
Pos flow_end(std::string_view line, Pos open) {
  int depth = 0;
  for (Pos i = open; i < line.size();) {
    const char c = line[i];
    if (c == '[' || c == '{') ++depth;
    if (c == ']' || c == '}') {
      if (--depth == 0) return i + 1;
    }
    if (c == '\'' || c == '"') {
      const Pos e = quoted_end(line, i, true);
      if (e == npos) return npos;
      i = e;
      continue;
    }
    if (c == '#' && i > 0 && line[i - 1] == ' ') return npos;
    ++i;
  }
  return npos;
}

// Whether a line (or the part of a line from `i`) can hold nothing that goes on to a later line
// the parser could take for a top-level key: every quoted scalar and flow collection it opens
// ends on it. Sequence dashes, keys, anchors, tags and aliases are stepped over; a complex key
// leaves the reading to the parser.
bool stays_on_line(std::string_view line, Pos i) {
  for (;;) {
    i = skip_spaces(line, i);
    while (i < line.size() && line[i] == '-' && (i + 1 == line.size() || line[i + 1] == ' '))
      i = skip_spaces(line, i + 1);
    if (i >= line.size() || line[i] == '#') return true;
    const char c = line[i];
    if (c == '?' && (i + 1 == line.size() || line[i + 1] == ' ')) return false;
    Pos after = npos;
    if (c == '\'' || c == '"') {
      after = quoted_end(line, i, true);
    } else if (c == '[' || c == '{') {
      after = flow_end(line, i);
    } else if (c == '&' || c == '!') {
      const Pos sp = line.find(' ', i);
      if (sp == npos) return true;
      i = sp;
      continue;
    } else {
      // A plain scalar (or an alias): up to a ": " that makes it a key, or a comment, or the end.
      for (Pos k = i; k < line.size(); ++k) {
        if (line[k] == ':' && (k + 1 == line.size() || line[k + 1] == ' ')) {
          after = k;
          break;
        }
        if (line[k] == '#' && k > i && line[k - 1] == ' ') return true;
      }
      if (after == npos) return true;
      i = after + 1;
      continue;
    }
    if (after == npos) return false;
    const Pos j = skip_spaces(line, after);
    if (j >= line.size() || (line[j] == '#' && j > after)) return true;
    if (line[j] != ':' || (j + 1 < line.size() && line[j + 1] != ' ')) return false;
    i = j + 1;
  }
}

// Where the block scalar whose header starts at `s[at]` ("|" or ">") ends: the start of the
// first line after it, the end of the text, or npos when its shape is not certain.
Pos block_scalar_end(std::string_view s, Pos at) {
  const Pos head_next = line_at(s, at).next;
  // The header: the indicator, at most one indentation digit and one chomping sign, then
  // spaces and a comment.
  std::string_view header = s.substr(at, head_next - at);
  if (header.ends_with('\n')) header.remove_suffix(1);
  if (header.ends_with('\r')) header.remove_suffix(1);
  Pos i = 1;
  Pos indent = 0;
  bool chomp = false;
  for (; i < header.size() && i < 3; ++i) {
    const char c = header[i];
    if (c >= '1' && c <= '9' && indent == 0) {
      indent = static_cast<Pos>(c - '0');
    } else if ((c == '+' || c == '-') && !chomp) {
      chomp = true;
    } else {
      break;
    }
  }
  if (i < header.size() && header[i] != ' ') return npos;
  if (!only_comment_after(header, i)) return npos;

  Pos leading_blank = 0;
  for (Pos from = head_next; from < s.size();) {
    const Line line = line_at(s, from);
    const Pos sp = leading_spaces(line.text);
    if (sp == line.text.size()) {
      if (indent == 0) leading_blank = std::max(leading_blank, sp);
      from = line.next;
      continue;
    }
    if (sp == 0) return from;  // the next top-level line
    if (line.text[sp] == '\t' && (indent == 0 || sp < indent)) return npos;
    if (indent == 0) {
      // The first line with text sets the indentation; a blank line before it with more spaces
      // would set it instead.
      if (leading_blank > sp) return npos;
      indent = sp;
    }
    if (sp < indent) return npos;
    from = line.next;
  }
  return s.size();
}

// Where the plain scalar on one line ending at `next` ends: `next` when it is a valid plain text
// that does not go on to the next line, npos otherwise.
Pos plain_end(std::string_view s, std::string_view value, Pos next) {
  static constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";
  if (kIndicators.find(value[0]) != npos) return npos;
  for (Pos k = 0; k < value.size(); ++k) {
    const char c = value[k];
    if (c == '\t') return npos;
    if (c == ':' && (k + 1 == value.size() || value[k + 1] == ' ')) return npos;
    if (c == '#' && value[k - 1] == ' ') return npos;
  }
  // Lines more indented after it (past any blank lines) would continue it.
  for (Pos from = next; from < s.size();) {
    const Line line = line_at(s, from);
    const Pos sp = leading_spaces(line.text);
    if (sp < line.text.size()) return sp == 0 ? next : npos;
    from = line.next;
  }
  return next;
}

}  // namespace

std::optional<std::string> without_values(std::string_view yaml, std::span<const std::string_view> keys) {
  if (keys.empty() || !ordinary_text(yaml)) return std::nullopt;
  std::string out;
  Pos copied = 0;
  for (Pos from = 0; from < yaml.size();) {
    const Line line = line_at(yaml, from);
    const std::string_view t = line.text;
    const Pos sp = leading_spaces(t);
    if (sp == t.size() || t[0] == '#') {
      from = line.next;
      continue;
    }
    if (t[0] == '\t') return std::nullopt;
    if (sp > 0 || (t[0] == '-' && (t.size() == 1 || t[1] == ' '))) {
      // A line of a nested value of the key above (a sequence may stand at the margin).
      if (t[sp] == '\t' || !stays_on_line(t, sp)) return std::nullopt;
      from = line.next;
      continue;
    }
    Pos k = 0;
    while (k < t.size() && key_char(t[k])) ++k;
    if (k == 0 || k == t.size() || t[k] != ':' || (k + 1 < t.size() && t[k + 1] != ' ')) return std::nullopt;
    const std::string_view key = t.substr(0, k);
    const Pos v = skip_spaces(t, k + 1);
    const bool unread = std::find(keys.begin(), keys.end(), key) != keys.end();
    Pos end = npos;  // where the value's lines end, when the value is stepped over whole
    if (v < t.size()) {
      const char c = t[v];
      const Pos at = from + v;
      if (c == '|' || c == '>') {
        end = block_scalar_end(yaml, at);
        if (end == npos) return std::nullopt;
      } else if (c == '\'' || c == '"') {
        const Pos close = quoted_end(yaml, at, false);
        if (close == npos) return std::nullopt;
        const Pos last_start = yaml.rfind('\n', close - 1) == npos ? 0 : yaml.rfind('\n', close - 1) + 1;
        const Line last = line_at(yaml, last_start);
        if (!only_comment_after(last.text, close - last_start)) return std::nullopt;
        end = last.next;
      } else if (unread && t[v] != '#') {
        end = plain_end(yaml, t.substr(v, t.find_last_not_of(' ') + 1 - v), line.next);
      }
    }
    if (!unread || end == npos) {
      if (end != npos) {
        from = end;
        continue;
      }
      if (v < t.size() && !stays_on_line(t, v)) return std::nullopt;
      from = line.next;
      continue;
    }
    out.append(yaml.substr(copied, from - copied));
    out.append(key);
    out.append(": ''\n");
    copied = end;
    from = end;
  }
  if (copied == 0) return std::nullopt;
  out.append(yaml.substr(copied));
  return out;
}

}  // namespace mv::frontmatter
