#pragma once

#include <optional>
#include <string_view>

namespace mv::frontmatter {

// A Markdown text cut into its front matter (the YAML between the opening and the closing
// "---" line, with the line end of its last line) and its body. Both view the given text.
struct Split {
  std::string_view frontmatter;
  std::string_view body;
};

// The front matter and the rest after the closing line's LF (before any line end is dropped).
struct End {
  std::string_view frontmatter;
  std::string_view rest;
};

// Cuts a text: one byte-order mark and any leading CR/LF are skipped, the opening line is
// "---" LF or "---" CR LF, the closing line the first later line that is exactly "---" (or
// "---" CR), and the body loses one leading line end. None when there is no front matter.
std::optional<Split> split_frontmatter(std::string_view text);

// Finds the closing line in the text that follows the opening line.
std::optional<End> find_frontmatter_end(std::string_view after_opening_line);

}  // namespace mv::frontmatter
