/*
 * Cuts a Markdown text at its two "---" lines without copying. The opening line is checked first,
 * then the search for the closing line walks the rest line by line; the results are views into the
 * caller's text, which must outlive them.
 */
#include "modules/frontmatter/split.h"

namespace mv::frontmatter {

std::optional<End> find_frontmatter_end(std::string_view text) {
  std::size_t pos = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (line == "---" || line == "---\r") {
      // The rest stays a view into the text even when empty, so callers may take offsets from it.
      return End{text.substr(0, pos), text.substr(nl == std::string_view::npos ? text.size() : nl + 1)};
    }
    // The last line has already been compared here, so a closing "---" without a line end still
    // counts.
    if (nl == std::string_view::npos) return std::nullopt;
    pos = nl + 1;
  }
}

std::optional<Split> split_frontmatter(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
  if (text.size() < 4) return std::nullopt;
  std::size_t opening = 0;
  if (text.starts_with("---\n")) {
    opening = 4;
  } else if (text.starts_with("---\r\n")) {
    opening = 5;
  } else {
    return std::nullopt;
  }
  auto end = find_frontmatter_end(text.substr(opening));
  if (!end) return std::nullopt;
  std::string_view body = end->rest;
  // Only one line end goes: a rest of "\n\nText" gives the body "\nText".
  if (body.starts_with("\r\n")) {
    body.remove_prefix(2);
  } else if (body.starts_with("\n")) {
    body.remove_prefix(1);
  }
  return Split{end->frontmatter, body};
}

}  // namespace mv::frontmatter
