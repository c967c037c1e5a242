#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mv::core {

// File-name stem of a name: lower-case ASCII letters, digits and single "-" between them, at
// most 80 bytes; Latin-1 letters with accents fold to their base letters (ß → "ss", Æ → "ae",
// Œ → "oe"); every other character separates. "untitled" when nothing is left.
std::string slugify(std::string_view name);

// Character filters; a character is a whole Unicode character, never a byte.
// The first n characters.
std::string take_chars(std::string_view text, std::size_t n);
// Every ASCII digit, in order.
std::string ascii_digits(std::string_view text);
// The first n ASCII digits, skipping everything else.
std::string take_ascii_digits(std::string_view text, std::size_t n);
// The ASCII digits at the start of the text.
std::string leading_ascii_digits(std::string_view text);
// The run of ASCII letters, digits, "-" and "_" at the start of the text.
std::string leading_token_chars(std::string_view text);

}  // namespace mv::core
