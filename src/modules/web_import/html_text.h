#pragma once

#include <string>
#include <string_view>

namespace mv::web_import {

// The text without every block from "<" + tag (ASCII case ignored, a plain prefix) to the
// next "</" + tag + ">"; an unclosed block drops the rest of the text.
std::string remove_tag_blocks(std::string_view html, std::string_view tag);

// One line of readable text: script and style blocks removed, tags replaced by spaces, seven
// entities decoded, white space collapsed, at most 12,000 characters.
std::string html_to_text(std::string_view html);

// The text decoded from `charset` (a Content-Type charset label; empty or unknown = UTF-8),
// with every undecodable byte sequence replaced by U+FFFD.
std::string decode_body(std::string_view bytes, std::string_view charset);

// The charset parameter of a Content-Type value, "" when none.
std::string charset_of(std::string_view content_type);

}  // namespace mv::web_import
