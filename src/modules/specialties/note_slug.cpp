/*
 * Builds the slug in one pass over the lower-cased title, copying kept characters byte for byte.
 * Bytes that do not decode as UTF-8 count as separators.
 */
#include "modules/specialties/note_slug.h"

#include <unicode/uchar.h>

#include "core/text.h"

namespace mv::specialties {

std::string note_file_slug(std::string_view title) {
  const std::string lowered = core::to_lower(title);
  std::string out;
  bool pending_dash = false;
  for (std::size_t i = 0; i < lowered.size();) {
    core::Utf8Char ch = core::decode_utf8(lowered, i);
    bool keep = false;
    if (ch.valid) {
      auto c = static_cast<UChar32>(ch.code_point);
      int8_t type = u_charType(c);
      keep = u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
             type == U_OTHER_NUMBER;
    }
    if (keep) {
      // The dash waits for the next kept character, so " A, b! " gives "a-b" with none at the
      // ends.
      if (pending_dash && !out.empty()) out += '-';
      pending_dash = false;
      out.append(lowered, i, ch.length);
    } else {
      pending_dash = true;
    }
    i += ch.length;
  }
  return out;
}

}  // namespace mv::specialties
