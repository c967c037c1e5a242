#pragma once

// The text of a literal block scalar read without the YAML parser, for a record that must answer
// a long text held in its front matter.

#include <optional>
#include <string>
#include <string_view>

namespace mv::frontmatter {

// The text the YAML parser reads from the literal block scalar ("|", "|-" or "|+", with or
// without an indentation digit) that is the value of the top-level key `key`: each line without
// the block's indentation, joined by LF, the last line end kept, dropped or kept with the blank
// lines after it as the chomping indicator says. None when the key is not there or its value is
// anything else (a folded block, a block without a line of text or whose last line has no line
// end, a header with a comment).
//
// `yaml` must be a front matter that without_values shortened for `key`: its top-level lines are
// then certain, and so is the block's shape.
std::optional<std::string> literal_text(std::string_view yaml, std::string_view key);

// The same text written over the start of `text`, which holds `yaml`, and `text` cut to it: a
// long block becomes the text without a buffer of its own. False, with `text` unchanged, where
// literal_text answers none.
bool literal_text_in_place(std::string& text, std::string_view yaml, std::string_view key);

}  // namespace mv::frontmatter
