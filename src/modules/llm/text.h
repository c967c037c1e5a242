#pragma once

#include <string>
#include <string_view>

namespace mv::llm {

// Full Unicode lower-casing (ICU root locale, final sigma included).
std::string unicode_lower(std::string_view s);
// True when the text is empty or holds only Unicode White_Space characters.
bool is_blank(std::string_view s);
// Every trailing "/" removed.
std::string_view trim_trailing_slashes(std::string_view s);
// A reply body for an error text: whole when at most `max_bytes` long, else its first
// `max_chars` characters (never cutting one) followed by "…".
std::string body_excerpt(std::string_view body, std::size_t max_bytes = 300, std::size_t max_chars = 300);
// Every occurrence of `secret` (when not empty) replaced by "[REDACTED]".
std::string mask_secret(std::string text, std::string_view secret);

}  // namespace mv::llm
