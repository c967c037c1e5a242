/*
 * Passes the module's text helpers on to the core versions and formats decimals itself.
 */
#include "modules/transcription/text.h"

#include <charconv>

#include "core/text.h"

namespace mv::transcription {

std::string utf8_lossy(std::string_view bytes) { return core::utf8_lossy(bytes); }
bool is_valid_utf8(std::string_view bytes) { return core::is_valid_utf8(bytes); }
std::string_view trim_unicode(std::string_view s) { return core::trim_white_space(s); }
std::string to_lower_unicode(std::string_view s) { return core::to_lower(s); }

std::string fixed_decimals(double v, int decimals) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  // to_chars writes no terminating zero, so r.ptr marks the end; 2.5 with 2 decimals gives "2.50".
  return std::string(buf, r.ptr);
}

}  // namespace mv::transcription
