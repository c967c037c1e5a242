#pragma once

#include <string>
#include <string_view>

namespace mv::transcription {

// UTF-8 decoding that replaces each maximal invalid sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
// Removes characters with the Unicode White_Space property at both ends.
std::string_view trim_unicode(std::string_view s);
// Full Unicode lower-casing.
std::string to_lower_unicode(std::string_view s);
// Fixed-point text with `decimals` digits after the point, locale-free.
std::string fixed_decimals(double v, int decimals);

}  // namespace mv::transcription
