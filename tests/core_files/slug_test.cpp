/*
 * Checks how names become file stems and how the small character filters cut text. The slug tests
 * first compare exact results, then test general properties on awkward input. Non-ASCII input is
 * spelled as UTF-8 bytes, and some literals are split because a hex escape would otherwise swallow
 * a following letter or digit such as the e in "Strasse".
 */
#include <gtest/gtest.h>

#include <string>

#include "core/slug.h"

namespace mv::core {
namespace {

TEST(Slug, Examples) {
  // One short of the 80-character limit: with " more" added, the 80th character would be the
  // hyphen, which may not end a slug, so 79 letters remain.
  const std::string a79(79, 'a');
  // Folded letters may become two, as ß gives ss; other characters act as separators. In Łódź the
  // first and last letters separate and ó folds, which leaves "od".
  const std::pair<std::string, std::string> cases[] = {
      {"", "untitled"},
      {"---  !?", "untitled"},
      {"\xc3\x90\xc3\xbe", "untitled"},  // Ðþ: not folded
      {"  Example Works B.V. ", "example-works-b-v"},
      {"Caf\xc3\xa9 Cr\xc3\xa8me", "cafe-creme"},
      {"Stra\xc3\x9f"
       "e 12",
       "strasse-12"},
      {"\xc5\x92uvre", "oeuvre"},
      {"\xc3\x86r\xc3\xb8", "aero"},
      {"Q1 report", "q1-report"},
      {"a__b", "a-b"},
      {"\xc5\x81\xc3\xb3"
       "d\xc5\xba",
       "od"},                            // Łódź
      {"Cafe\xcc\x81 Bar", "cafe-bar"},  // combining accent separates
      {"\xc3\x9f\xc3\xbf\xc3\x80", "ssya"},
      {"\xc5\xb8"
       "x",
       "x"},  // Ÿ is not folded
      {"\xd9\xa3"
       "1",
       "1"},  // Arabic-Indic digit separates
      {std::string(100, 'a'), std::string(80, 'a')},
      {a79 + " more", a79},
      {"EXAMPLE!", "example"},
      {"\xff"
       "bad\xc3"
       "bytes",
       "bad-bytes"},
  };
  for (const auto& [name, slug] : cases) EXPECT_EQ(slugify(name), slug) << name;
}

TEST(Slug, ResultIsAlwaysASafeStem) {
  // The run of separators is longer than the 80-character limit, with the only usable letter
  // behind it.
  std::string long_run(200, '-');
  long_run.push_back('z');
  for (std::string_view name : {std::string_view("x- -y"), std::string_view("-lead"), std::string_view("trail-"),
                                std::string_view(long_run), std::string_view("\xe2\x82\xac 5")}) {
    const auto s = slugify(name);
    // This has to stop the test, since front() and back() are undefined on an empty string.
    ASSERT_FALSE(s.empty());
    EXPECT_LE(s.size(), 80u);
    EXPECT_NE(s.front(), '-');
    EXPECT_NE(s.back(), '-');
    EXPECT_EQ(s.find("--"), std::string::npos);
  }
}

TEST(CharacterFilters, Examples) {
  // Counts code points, not bytes: three characters here take four bytes, and the two-byte è is
  // not split.
  EXPECT_EQ(take_chars("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                       "e",
                       3),
            "Cr\xc3\xa8");
  EXPECT_EQ(take_chars("2024-05-01 Follow up", 10), "2024-05-01");
  EXPECT_EQ(take_chars("ab", 10), "ab");
  EXPECT_EQ(take_chars("\xf0\x9f\x98\x80x", 1), "\xf0\x9f\x98\x80");
  EXPECT_EQ(ascii_digits("2024-05-01"), "20240501");
  EXPECT_EQ(ascii_digits(""), "");
  EXPECT_EQ(ascii_digits("\xd9\xa3"
                         "7"),
            "7");
  // Skips what is no digit and stops after four digits; with fewer it returns those found.
  // leading_ascii_digits instead ends at the first character that is no digit.
  EXPECT_EQ(take_ascii_digits("14:30:00", 4), "1430");
  EXPECT_EQ(take_ascii_digits("9:5", 4), "95");
  EXPECT_EQ(leading_ascii_digits("20240501 Consult.md"), "20240501");
  EXPECT_EQ(leading_ascii_digits("A1"), "");
  // Letters, digits, hyphen and underscore continue a token; a full stop, slash, space or
  // non-ASCII byte ends it.
  EXPECT_EQ(leading_token_chars("sk-ab_C-9 rest"), "sk-ab_C-9");
  EXPECT_EQ(leading_token_chars("sk-abc.def"), "sk-abc");
  EXPECT_EQ(leading_token_chars("sk-abc/def"), "sk-abc");
  EXPECT_EQ(leading_token_chars("sk-ab\xc3\xa9"), "sk-ab");
}

}  // namespace
}  // namespace mv::core
