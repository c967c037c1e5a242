#include "modules/frontmatter/literal_text.h"

#include <cstring>

namespace mv::frontmatter {

namespace {

constexpr std::size_t kNoLineEnd = std::string_view::npos;

std::string_view without_cr(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::size_t indent_width(std::string_view line) {
  const std::size_t k = line.find_first_not_of(' ');
  return k == kNoLineEnd ? line.size() : k;
}

// Walks the block's text in order: `out.text(line)` for each line's text and `out.breaks(n)` for n
// line ends. False where literal_text answers none; `out` may then have been given part of it.
template <class Out>
bool walk_literal(std::string_view yaml, std::string_view key, Out& out) {
  // The key's line: the first line at the margin that begins with "key:".
  std::size_t from = 0;
  for (;;) {
    if (from >= yaml.size()) return false;
    if (yaml.substr(from).starts_with(key) && yaml.substr(from + key.size()).starts_with(':')) break;
    const std::size_t nl = yaml.find('\n', from);
    if (nl == kNoLineEnd) return false;
    from = nl + 1;
  }
  std::size_t nl = yaml.find('\n', from);
  if (nl == kNoLineEnd) return false;
  std::string_view header = without_cr(yaml.substr(from + key.size() + 1, nl - from - key.size() - 1));
  header.remove_prefix(indent_width(header));
  while (header.ends_with(' ')) header.remove_suffix(1);
  if (header.empty() || header[0] != '|') return false;
  char chomp = 0;
  std::size_t indent = 0;
  for (char c : header.substr(1)) {
    if ((c == '+' || c == '-') && chomp == 0) {
      chomp = c;
    } else if (c >= '1' && c <= '9' && indent == 0) {
      indent = static_cast<std::size_t>(c - '0');
    } else {
      return false;
    }
  }

  std::size_t breaks = 0;  // line ends not yet written: after the last line of text, and blank lines
  bool any_text = false;
  for (std::size_t pos = nl + 1; pos < yaml.size();) {
    nl = yaml.find('\n', pos);
    if (nl == kNoLineEnd) return false;  // a last line without a line end
    const std::string_view line = without_cr(yaml.substr(pos, nl - pos));
    const std::size_t sp = indent_width(line);
    if (sp == line.size() && (indent == 0 || sp <= indent)) {
      // A blank line (spaces up to the indentation at most) stands for a line end.
      ++breaks;
      pos = nl + 1;
      continue;
    }
    if (sp == 0) break;  // the next top-level line
    if (indent == 0) indent = sp;
    if (sp < indent) return false;
    if (any_text) ++breaks;
    out.breaks(breaks);
    breaks = 0;
    out.text(line.substr(indent));
    any_text = true;
    pos = nl + 1;
  }
  if (!any_text) return false;
  if (chomp == '+') {
    out.breaks(breaks + 1);
  } else if (chomp == 0) {
    out.breaks(1);
  }
  return true;
}

// Counts the bytes of the text.
struct Count {
  std::size_t size = 0;
  void text(std::string_view line) { size += line.size(); }
  void breaks(std::size_t n) { size += n; }
};

// Writes the text from `at` on in a buffer of the size counted.
struct Copy {
  char* at;
  void text(std::string_view line) {
    std::memmove(at, line.data(), line.size());
    at += line.size();
  }
  void breaks(std::size_t n) {
    std::memset(at, '\n', n);
    at += n;
  }
};

}  // namespace

std::optional<std::string> literal_text(std::string_view yaml, std::string_view key) {
  Count count;
  if (!walk_literal(yaml, key, count)) return std::nullopt;
  std::string out(count.size, '\0');
  Copy copy{out.data()};
  walk_literal(yaml, key, copy);
  return out;
}

bool literal_text_in_place(std::string& text, std::string_view yaml, std::string_view key) {
  Count count;
  if (!walk_literal(yaml, key, count)) return false;
  // Every line's text comes from further on in `text` than where it goes: the block begins after
  // the key's line, and no line's text is longer than the line it is on.
  Copy copy{text.data()};
  walk_literal(yaml, key, copy);
  text.resize(count.size);
  return true;
}

}  // namespace mv::frontmatter
