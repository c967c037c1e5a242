/*
 * Compares the exact output of redact_secrets for a table of replies, covering both bare tokens in
 * running text and quoted values behind known JSON keys.
 */
#include <gtest/gtest.h>

#include "core/redaction.h"

using mv::core::redact_secrets;

TEST(Redaction, TableOfReplies) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A masked token keeps its first five characters, so sk-123456 becomes sk-12 and the marker. A
  // quoted value behind a matched key is replaced whole, even when it is empty or itself looks
  // like a token, and the output has one space after the colon whether or not the input had it. An
  // unquoted null stays.
  const std::vector<Case> cases = {
      {"key sk-12345 ok", "key sk-12345 ok"},          // 8 characters: kept
      {"key sk-123456 ok", "key sk-12[REDACTED] ok"},  // 9 characters: masked
      {"tusk-abcdefghij here",
       "tu"
       "sk-ab[REDACTED] here"},                 // begins inside a word
      {"sk-abcdefghijk.", "sk-ab[REDACTED]."},  // ends before a full stop
      {"SK-ABCDEFGHIJK", "SK-ABCDEFGHIJK"},     // capitals are no token
      {R"({"api_key": "secret"})", R"({"api_key": "[REDACTED]"})"},
      {R"({"api_key":"secret"})", R"({"api_key": "[REDACTED]"})"},
      {R"({"api_key" : "secret"})", R"({"api_key" : "secret"})"},
      {R"({"apiKey": null})", R"({"apiKey": null})"},
      {R"({"litellm_key": "", "authorization": "Bearer x"})",
       R"({"litellm_key": "[REDACTED]", "authorization": "[REDACTED]"})"},
      {R"({"Authorization": "Bearer x", "API_KEY": "y"})", R"({"Authorization": "Bearer x", "API_KEY": "y"})"},
      {R"("{\"authorization\": \"x\"}")", R"("{\"authorization\": \"x\"}")"},
      {R"({"api_key": "sk-abcdefghijklmnop"})", R"({"api_key": "[REDACTED]"})"},
      {"plain text é ü ✓", "plain text é ü ✓"},
      {R"({"api_key": "a\"b"})", R"({"api_key": "[REDACTED]"b"})"},
      {R"({"api_key": )", R"({"api_key": )"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_secrets(c.in), c.out) << c.in;
}
