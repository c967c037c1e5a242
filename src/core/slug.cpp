/*
 * Reduces names to ASCII stems and cuts prefixes or digits out of text. slugify decodes one
 * character at a time, passes it through fold and hands the resulting letters to put, which
 * lower-cases or separates. take_chars also steps by decoded characters; the other filters can go
 * byte by byte, because every byte of a multi-byte UTF-8 character is 0x80 or above and matches no
 * ASCII test.
 */
#include "core/slug.h"

#include "core/text.h"

namespace mv::core {

namespace {

constexpr std::size_t kMaxSlugBytes = 80;

// The folded form of a character: one or two ASCII letters, or empty when it is not folded.
std::string_view fold(char32_t c) {
  if ((c >= 0xC0 && c <= 0xC5) || (c >= 0xE0 && c <= 0xE5)) return "a";
  if (c == 0xC6 || c == 0xE6) return "ae";
  if (c == 0xC7 || c == 0xE7) return "c";
  if ((c >= 0xC8 && c <= 0xCB) || (c >= 0xE8 && c <= 0xEB)) return "e";
  if ((c >= 0xCC && c <= 0xCF) || (c >= 0xEC && c <= 0xEF)) return "i";
  if (c == 0xD1 || c == 0xF1) return "n";
  // 0xD7 and 0xF7, the multiplication and division signs, fall between the letter ranges and stay
  // unfolded, so they separate.
  if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8 || (c >= 0xF2 && c <= 0xF6) || c == 0xF8) return "o";
  if ((c >= 0xD9 && c <= 0xDC) || (c >= 0xF9 && c <= 0xFC)) return "u";
  if (c == 0xDD || c == 0xFD || c == 0xFF) return "y";
  if (c == 0xDF) return "ss";
  if (c == 0x152 || c == 0x153) return "oe";
  return {};
}

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void trim_trailing_hyphens(std::string& s) {
  while (!s.empty() && s.back() == '-') s.pop_back();
}

}  // namespace

std::string slugify(std::string_view name) {
  std::string out;
  // True while out ends in a hyphen, so a run of separators gives only one: "Æther & Co." becomes
  // "aether-co-", then "aether-co" once trimmed.
  bool separated = false;
  auto put = [&](char32_t c) {
    if (is_ascii_digit(c)) {
      out.push_back(static_cast<char>(c));
      separated = false;
    } else if (is_ascii_letter(c)) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
      separated = false;
    } else if (!separated && !out.empty()) {
      out.push_back('-');
      separated = true;
    }
  };
  for (std::size_t i = 0; i < name.size();) {
    auto ch = decode_utf8(name, i);
    // An ill-formed sequence has a length of at least 1, so the loop advances; its U+FFFD acts as
    // a separator.
    i += ch.length;
    auto folded = fold(ch.code_point);
    if (folded.empty()) {
      put(ch.code_point);
    } else {
      for (char f : folded) put(static_cast<char32_t>(f));
    }
  }
  trim_trailing_hyphens(out);
  if (out.empty()) return "untitled";
  if (out.size() > kMaxSlugBytes) {
    // out is pure ASCII, so the cut splits no character, but it can leave a hyphen at the end.
    out.resize(kMaxSlugBytes);
    trim_trailing_hyphens(out);
  }
  return out;
}

std::string take_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // An ill-formed sequence counts as one character, and its bytes are copied unchanged.
  for (std::size_t count = 0; count < n && i < text.size(); ++count) i += decode_utf8(text, i).length;
  return std::string(text.substr(0, i));
}

std::string ascii_digits(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  return out;
}

std::string take_ascii_digits(std::string_view text, std::size_t n) {
  std::string out;
  for (char c : text) {
    if (out.size() >= n) break;
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  return out;
}

std::string leading_ascii_digits(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return std::string(text.substr(0, i));
}

std::string leading_token_chars(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!(is_ascii_letter(static_cast<unsigned char>(c)) || is_ascii_digit(static_cast<unsigned char>(c)) || c == '-' ||
          c == '_'))
      break;
    ++i;
  }
  return std::string(text.substr(0, i));
}

}  // namespace mv::core
