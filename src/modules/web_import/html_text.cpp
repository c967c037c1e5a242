/*
 * Converts the bytes of a web page into one short line of UTF-8 text. A caller first takes the
 * charset from the Content-Type value, then decodes the body with it, then extracts the text.
 * Extraction removes script and style blocks, replaces tags, decodes entities and finally
 * collapses white space, and that order matters. The functions share no state beyond their
 * arguments, and ICU is used just for charsets other than UTF-8.
 */
#include "modules/web_import/html_text.h"

#include <cstdint>
#include <vector>

#include <unicode/ucnv.h>

namespace mv::web_import {

namespace {

// Counted in code points, not bytes, so the result can be up to 48,000 bytes long.
constexpr std::size_t kMaxChars = 12000;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of `needle` in `hay` at or after `from`, ASCII letters compared without case.
std::size_t find_nocase(std::string_view hay, std::string_view needle, std::size_t from) {
  if (needle.size() > hay.size()) return std::string_view::npos;
  // The length is added to i rather than subtracted from the size, so a start near or past the end
  // simply finds nothing.
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && ascii_lower(hay[i + k]) == ascii_lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// Works in one pass and doesn't look again at what it has inserted: "&amp;amp;" becomes "&amp;",
// not "&". The searched text must not be empty, or the position would never advance.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  if (s.find(from) == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is not valid.
std::size_t utf8_seq(std::string_view s, std::size_t i, std::uint32_t& cp) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t len;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. For E2 82 AC the value goes from 0x02 to 0x82 to
    // 0x20AC, the euro sign.
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Rejects overlong forms, surrogates and values above the Unicode range. E0 80 80, for example,
  // yields 0, which is below 0x800. The caller must ignore cp when 0 is returned, as it may hold a
  // partial value.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

// Unicode White_Space.
bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Lossy UTF-8: each maximal invalid sequence becomes U+FFFD.
std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::uint32_t cp;
    std::size_t len = utf8_seq(s, i, cp);
    if (len > 0) {
      out.append(s.substr(i, len));
      i += len;
      continue;
    }
    out += "\xEF\xBF\xBD";
    // Skip the lead byte and the continuation bytes that could still belong to it.
    ++i;
    // For E2 82 41 this skips 82 along with its lead byte, giving one U+FFFD followed by "A".
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
      std::uint32_t dummy;
      if (utf8_seq(s, i, dummy) > 0) break;
      ++i;
    }
  }
  return out;
}

bool is_utf8_label(std::string_view label) {
  std::string l;
  for (char c : label) l += ascii_lower(c);
  // An empty label counts as UTF-8, which covers replies that name no charset.
  return l.empty() || l == "utf-8" || l == "utf8" || l == "unicode-1-1-utf-8";
}

}  // namespace

std::string remove_tag_blocks(std::string_view html, std::string_view tag) {
  std::string open = "<" + std::string(tag);
  std::string close = "</" + std::string(tag) + ">";
  std::string out;
  out.reserve(html.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t start = find_nocase(html, open, pos);
    if (start == std::string_view::npos) {
      out.append(html.substr(pos));
      return out;
    }
    // Nothing is put in place of a removed block, so the text on both sides of it is joined
    // directly.
    out.append(html.substr(pos, start - pos));
    std::size_t end = find_nocase(html, close, start);
    if (end == std::string_view::npos) return out;
    pos = end + close.size();
  }
}

std::string html_to_text(std::string_view html) {
  // Must come before the tag pass, which removes only the tags themselves and would leave script
  // and style source in the text.
  std::string text = remove_tag_blocks(remove_tag_blocks(html, "script"), "style");

  std::string untagged;
  untagged.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '<') {
      std::size_t close = text.find('>', i + 1);
      if (close == std::string::npos) break;  // the "<" and the rest are dropped
      untagged += ' ';
      // The loop's increment then steps past the ">". "a<b>c" becomes "a c", so words separated
      // only by a tag don't run together.
      i = close;
    } else if (c == '>') {
      untagged += ' ';
    } else {
      untagged += c;
    }
  }

  // Entities are decoded after the tags are gone; otherwise an escaped "&lt;" would be taken for
  // the start of a tag.
  replace_all(untagged, "&nbsp;", " ");
  replace_all(untagged, "&amp;", "&");
  replace_all(untagged, "&lt;", "<");
  replace_all(untagged, "&gt;", ">");
  replace_all(untagged, "&quot;", "\"");
  replace_all(untagged, "&#39;", "'");
  replace_all(untagged, "&#039;", "'");

  // Collapse white space and cut at 12,000 characters in one pass. The text is valid UTF-8
  // here (bodies are decoded first); a stray invalid byte is kept as one character.
  std::string out;
  out.reserve(untagged.size() < 4 * kMaxChars ? untagged.size() : 4 * kMaxChars);
  std::size_t chars = 0;
  bool pending_space = false;
  std::size_t i = 0;
  while (i < untagged.size() && chars < kMaxChars) {
    std::uint32_t cp;
    std::size_t len = utf8_seq(untagged, i, cp);
    if (len == 0) {
      len = 1;
      cp = 0xFFFD;
    }
    if (is_white_space(cp)) {
      // A space is only noted here and written when a visible character follows. Leading white
      // space is dropped because out is still empty, and trailing white space because nothing
      // follows it.
      pending_space = !out.empty();
    } else {
      if (pending_space) {
        out += ' ';
        ++chars;
        pending_space = false;
        // The space counts towards the limit; when it is the last character allowed, the one after
        // it is left out.
        if (chars >= kMaxChars) break;
      }
      out.append(untagged, i, len);
      ++chars;
    }
    i += len;
  }
  return out;
}

std::string charset_of(std::string_view content_type) {
  std::size_t pos = 0;
  while (pos < content_type.size()) {
    std::size_t semi = content_type.find(';', pos);
    std::string_view part =
        content_type.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
    pos = semi == std::string_view::npos ? content_type.size() : semi + 1;
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    if (part.size() < 8) continue;
    // The name must stand at the start of the part, so the media type and other parameters are
    // passed over. 'text/html; charset="ISO-8859-1"' gives ISO-8859-1.
    if (find_nocase(part.substr(0, 8), "charset=", 0) != 0) continue;
    std::string_view v = part.substr(8);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    // The size check keeps a lone quote from being taken as both the opening and the closing one.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  return "";
}

std::string decode_body(std::string_view bytes, std::string_view charset) {
  if (is_utf8_label(charset)) return utf8_lossy(bytes);
  UErrorCode err = U_ZERO_ERROR;
  std::string label(charset);
  // Opened only to learn whether ICU knows the label; the conversion below takes the label itself.
  UConverter* conv = ucnv_open(label.c_str(), &err);
  if (U_FAILURE(err) || conv == nullptr) return utf8_lossy(bytes);  // unknown label: UTF-8
  ucnv_close(conv);
  // ICU substitutes U+FFFD for undecodable input by default when converting to Unicode.
  std::string out(bytes.size() * 3 + 16, '\0');
  err = U_ZERO_ERROR;
  int32_t n = ucnv_convert("UTF-8", label.c_str(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                           static_cast<int32_t>(bytes.size()), &err);
  // On overflow ICU returns the full length needed, so a second attempt with that size, plus one
  // for the terminator, has enough room. The error is reset first because ICU calls do nothing
  // when handed a failure code.
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(n) + 1, '\0');
    err = U_ZERO_ERROR;
    n = ucnv_convert("UTF-8", label.c_str(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                     static_cast<int32_t>(bytes.size()), &err);
  }
  if (U_FAILURE(err)) return utf8_lossy(bytes);
  out.resize(static_cast<std::size_t>(n));
  // A last pass ensures valid UTF-8 whatever the converter wrote.
  return utf8_lossy(out);
}

}  // namespace mv::web_import
