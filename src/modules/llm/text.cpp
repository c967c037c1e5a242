/*
 * Text helpers for provider ids, addresses and error messages, using ICU wherever characters
 * rather than bytes matter.
 */
#include "modules/llm/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace mv::llm {

// The root locale keeps the result independent of the machine's language: "I" becomes "i" even
// under Turkish settings.
std::string unicode_lower(std::string_view s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

bool is_blank(std::string_view s) {
  int32_t i = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(p, i, n, c);  // NOLINT(bugprone-inc-dec-in-conditions): ICU's decoding macro
    // U8_NEXT yields a negative value for malformed UTF-8, so such bytes count as content, not as
    // blank.
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) return false;
  }
  return true;
}

std::string_view trim_trailing_slashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  // The result is a view into the caller's text and must not outlive it; "///" gives an empty
  // view.
  return s;
}

std::string body_excerpt(std::string_view body, std::size_t max_bytes, std::size_t max_chars) {
  if (body.size() <= max_bytes) return std::string(body);
  int32_t i = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(body.data());
  const auto n = static_cast<int32_t>(body.size());
  // Each step moves `i` past one whole character, so the cut falls on a character boundary. With
  // the defaults, 301 ASCII bytes give the first 300 plus the ellipsis.
  for (std::size_t chars = 0; chars < max_chars && i < n; ++chars) {
    UChar32 c;
    U8_NEXT(p, i, n, c);  // NOLINT(bugprone-inc-dec-in-conditions): ICU's decoding macro
    (void)c;
  }
  return std::string(body.substr(0, static_cast<std::size_t>(i))) + "\xE2\x80\xA6";
}

std::string mask_secret(std::string text, std::string_view secret) {
  // Short values would mask ordinary words; real keys are far longer.
  if (secret.size() < 8) return text;
  std::size_t pos = 0;
  while ((pos = text.find(secret, pos)) != std::string::npos) {
    text.replace(pos, secret.size(), "[REDACTED]");
    // Skips the 10 bytes of "[REDACTED]". Searching the marker again would never end for a secret
    // such as "REDACTED".
    pos += 10;
  }
  return text;
}

}  // namespace mv::llm
