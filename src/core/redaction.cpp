/*
 * Masks secrets in two stages: a scan for token-shaped runs anywhere in the text, then one search
 * per listed JSON key, each working on the result of the pass before. Every pass builds a new
 * string, so the caller's view is left untouched.
 */
#include "core/redaction.h"

namespace mv::core {

namespace {

constexpr std::string_view kMarker = "[REDACTED]";

bool token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string mask_tokens(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, 3) == "sk-") {
      std::size_t end = i;
      while (end < text.size() && token_char(text[end])) ++end;
      // The run includes its "sk-" prefix: "sk-abcde" (8 characters) stays, while "sk-abcdef" (9)
      // becomes "sk-ab[REDACTED]".
      if (end - i > 8) {
        out.append(text.substr(i, 5));
        out.append(kMarker);
        i = end;
        continue;
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

std::string mask_member(const std::string& text, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    std::size_t at = text.find(quoted, pos);
    if (at == std::string::npos) break;
    std::size_t after = at + quoted.size();
    std::size_t value = std::string::npos;
    // after is at most text.size(), so compare cannot throw. A key with no string value behind it
    // leaves value at npos.
    if (text.compare(after, 3, ": \"") == 0) {
      value = after + 3;
    } else if (text.compare(after, 2, ":\"") == 0) {
      value = after + 2;
    }
    std::size_t close = value == std::string::npos ? std::string::npos : text.find('"', value);
    out.append(text, pos, after - pos);
    if (close == std::string::npos) {
      // Copying resumes behind the key, so each round moves forward and the loop ends.
      pos = after;
      continue;
    }
    out.append(": \"");
    out.append(kMarker);
    out.push_back('"');
    pos = close + 1;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace

std::string redact_secrets(std::string_view text) {
  std::string out = mask_tokens(text);
  for (std::string_view key : {"litellm_key", "api_key", "apiKey", "authorization"}) out = mask_member(out, key);
  return out;
}

}  // namespace mv::core
