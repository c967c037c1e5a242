#include "modules/frontmatter/literal_text.h"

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

}  // namespace

std::optional<std::string> literal_text(std::string_view yaml, std::string_view key) {
  // The key's line: the first line at the margin that begins with "key:".
  std::size_t from = 0;
  for (;;) {
    if (from >= yaml.size()) return std::nullopt;
    if (yaml.substr(from).starts_with(key) && yaml.substr(from + key.size()).starts_with(':')) break;
    const std::size_t nl = yaml.find('\n', from);
    if (nl == kNoLineEnd) return std::nullopt;
    from = nl + 1;
  }
  std::size_t nl = yaml.find('\n', from);
  if (nl == kNoLineEnd) return std::nullopt;
  std::string_view header = without_cr(yaml.substr(from + key.size() + 1, nl - from - key.size() - 1));
  header.remove_prefix(indent_width(header));
  while (header.ends_with(' ')) header.remove_suffix(1);
  if (header.empty() || header[0] != '|') return std::nullopt;
  char chomp = 0;
  std::size_t indent = 0;
  for (char c : header.substr(1)) {
    if ((c == '+' || c == '-') && chomp == 0) {
      chomp = c;
    } else if (c >= '1' && c <= '9' && indent == 0) {
      indent = static_cast<std::size_t>(c - '0');
    } else {
      return std::nullopt;
    }
  }

  std::string out;
  std::size_t breaks = 0;  // line ends not yet written: after the last line of text, and blank lines
  bool any_text = false;
  for (std::size_t pos = nl + 1; pos < yaml.size();) {
    nl = yaml.find('\n', pos);
    if (nl == kNoLineEnd) return std::nullopt;  // a last line without a line end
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
    if (sp < indent) return std::nullopt;
    if (any_text) ++breaks;
    out.append(breaks, '\n');
    breaks = 0;
    out.append(line.substr(indent));
    any_text = true;
    pos = nl + 1;
  }
  if (!any_text) return std::nullopt;
  if (chomp == '+') {
    out.append(breaks + 1, '\n');
  } else if (chomp == 0) {
    out += '\n';
  }
  return out;
}

}  // namespace mv::frontmatter
