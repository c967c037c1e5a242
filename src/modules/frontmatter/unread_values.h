#pragma once

// Leaving out of a front matter the values a reader does not need, before the YAML parser reads
// it: a record of a few short fields beside a text of many megabytes costs the parser the whole
// text, and a listing that never shows that text need not pay for it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mv::frontmatter {

// The front matter with the value of each top-level key named in `keys` replaced by '' (an empty
// quoted text), every other byte as it was: the parser then reads every other key exactly as in
// the whole front matter, and each named key as present with an empty text.
//
// A value is replaced only when this line reader is sure where it ends and that the parser reads
// it as a text without an error: a block scalar ("|" or ">", with any indentation and chomping
// indicators), a quoted scalar (on one line or several) or a plain scalar on one line, of
// printable characters. The key must begin its line (letters, digits, "_"); an anchored or
// tagged value is kept.
//
// None when nothing is replaced, and whenever the front matter leaves any doubt about where its
// top-level keys begin: a line break the parser sees that a line reader does not (a lone CR,
// U+0085, U+2028, U+2029), a byte-order mark or control character, a tab at a line's start, a
// quoted scalar or flow collection of another key that does not end on its line, a top-level
// line that is not "key: …" or a comment, a document marker, a complex key. The caller then
// reads the front matter as it is.
std::optional<std::string> without_values(std::string_view yaml, std::span<const std::string_view> keys);

}  // namespace mv::frontmatter
