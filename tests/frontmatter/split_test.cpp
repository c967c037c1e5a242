/*
 * Checks how a text is divided into YAML front matter and body, first with fixed cases and then
 * with random input. split_frontmatter takes a whole text, including its opening line, while
 * find_frontmatter_end starts behind that line and looks for the closing one. Both give nothing
 * when no closing line is found. The parts that split_frontmatter returns point into the input, so
 * that text has to outlive them, and the random test relies on this when it compares addresses.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "modules/frontmatter/split.h"

namespace mv::frontmatter {
namespace {

// For a case with `found` false the two expected parts are not compared and stay empty.
struct SplitCase {
  const char* name;
  std::string text;
  bool found;
  std::string frontmatter;
  std::string body;
};

TEST(SplitFrontmatter, Table) {
  const std::string bom = "\xEF\xBB\xBF";
  // One byte order mark is skipped if it comes first, then any CR and LF; a mark after a blank
  // line or a second mark prevents a match. The closing line is exactly three dashes, so "--- "
  // and "----" remain front matter. After it, at most one empty line is dropped: "---\n\n\nbody"
  // loses the closing line's own end and one more, leaving "\nbody".
  const SplitCase cases[] = {
      {"plain", "---\na: 1\n---\n\nbody\n", true, "a: 1\n", "body\n"},
      {"no blank line before body", "---\na: 1\n---\nbody", true, "a: 1\n", "body"},
      {"empty front matter", "---\n---\n", true, "", ""},
      {"ends with closing line without LF", "---\na: 1\n---", true, "a: 1\n", ""},
      {"only opening line", "---\n", false, "", ""},
      {"closing line with trailing space", "---\na: 1\n--- \nbody", false, "", ""},
      {"four dashes do not close", "---\na: 1\n----\nb: 2\n---\n", true, "a: 1\n----\nb: 2\n", ""},
      {"document end marker does not close", "---\na: 1\n...\n", false, "", ""},
      {"inner dash-space line stays front matter", "---\na: 1\n--- \nb: 2\n---\nx", true, "a: 1\n--- \nb: 2\n", "x"},
      {"bom and blank lines", bom + "\r\n\n\r---\na: 1\n---\n\nbody", true, "a: 1\n", "body"},
      {"blank lines then bom", "\n" + bom + "---\na: 1\n---\n", false, "", ""},
      {"double bom", bom + bom + "---\na: 1\n---\n", false, "", ""},
      {"only bom", bom, false, "", ""},
      {"empty", "", false, "", ""},
      {"leading space", " ---\na: 1\n---\n", false, "", ""},
      {"opening with space", "--- \na: 1\n---\n", false, "", ""},
      {"opening with lone CR", "---\ra: 1\n---\n", false, "", ""},
      {"opening with four dashes", "----\na: 1\n---\n", false, "", ""},
      {"crlf file", "---\r\na: 1\r\nb: 2\r\n---\r\n\r\nline1\r\nline2\r\n", true, "a: 1\r\nb: 2\r\n",
       "line1\r\nline2\r\n"},
      {"crlf closing only", "---\na: 1\n---\r\nbody", true, "a: 1\n", "body"},
      {"two blank lines before body lose one", "---\na: 1\n---\n\n\nbody", true, "a: 1\n", "\nbody"},
      {"body starting with dashes stays body", "---\na: 1\n---\n---\nmore", true, "a: 1\n", "---\nmore"},
      {"body keeps later closing lines", "---\na: 1\n---\n\ntext\n---\n", true, "a: 1\n", "text\n---\n"},
      {"too short", "---", false, "", ""},
  };
  for (const auto& c : cases) {
    auto s = split_frontmatter(c.text);
    ASSERT_EQ(s.has_value(), c.found) << c.name;
    // Without a result there are no parts to read, and the assertion above has already confirmed
    // that this was expected.
    if (!s) continue;
    EXPECT_EQ(s->frontmatter, c.frontmatter) << c.name;
    EXPECT_EQ(s->body, c.body) << c.name;
  }
}

TEST(FindFrontmatterEnd, KeepsTheRestBeforeDroppingALineEnd) {
  // The input starts behind the opening line. `rest` keeps the blank line that split_frontmatter
  // would drop from the body, giving "\nbody" and not "body".
  auto e = find_frontmatter_end("a: 1\n---\n\nbody");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->frontmatter, "a: 1\n");
  EXPECT_EQ(e->rest, "\nbody");
  EXPECT_FALSE(find_frontmatter_end(""));
  EXPECT_FALSE(find_frontmatter_end("a: 1\n"));
  // A closing line may come first, which leaves the front matter empty, and a lone CR at the end
  // of the text still counts as its line end.
  auto first = find_frontmatter_end("---\r");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->frontmatter, "");
  EXPECT_EQ(first->rest, "");
}

// Random texts built from the pieces that matter to the splitter; every result must be made of
// parts of the input that fit together again.
TEST(SplitFrontmatter, FuzzedInputsGiveConsistentParts) {
  const std::string pieces[] = {"---",  "\n",           "\r",  "\r\n", "--- ", "-",
                                "a: 1", "\xEF\xBB\xBF", "...", " ",    "\xff", "x"};
  // The fixed seed yields the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int iter = 0; iter < 200000; ++iter) {
    std::string text;
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      // About one piece in eight is a random byte, which may be NUL or invalid UTF-8.
      if (rng() % 8 == 0) {
        text.push_back(static_cast<char>(rng() & 0xFF));
      } else {
        text += pieces[rng() % std::size(pieces)];
      }
    }
    auto s = split_frontmatter(text);
    if (!s) continue;
    const char* begin = text.data();
    const char* end = begin + text.size();
    ASSERT_TRUE(s->frontmatter.data() >= begin && s->frontmatter.data() + s->frontmatter.size() <= end);
    ASSERT_TRUE(s->body.data() >= begin && s->body.data() + s->body.size() <= end);
    // The body has to reach the end of the input, so nothing is cut from the tail; an empty body
    // must point there too.
    ASSERT_EQ(s->body.data() + s->body.size(), end);
    ASSERT_TRUE(s->frontmatter.empty() || s->frontmatter.back() == '\n');
    // Between the front matter and the body stands the closing line and at most one line end.
    std::string_view between(
        s->frontmatter.data() + s->frontmatter.size(),
        static_cast<std::size_t>(s->body.data() - (s->frontmatter.data() + s->frontmatter.size())));
    ASSERT_TRUE(between.starts_with("---")) << testing::PrintToString(text);
    const std::string_view tail = between.substr(3);
    // The tail is the closing line's own end, possibly followed by one dropped line end. For
    // "---\r\n\r\nbody" it is "\r\n\r\n"; a third line end here would mean that the body lost a
    // line.
    ASSERT_TRUE(tail == "" || tail == "\r" || tail == "\n" || tail == "\r\n" || tail == "\n\n" || tail == "\n\r\n" ||
                tail == "\r\n\n" || tail == "\r\n\r\n")
        << testing::PrintToString(text);
    // No earlier line of the front matter closes it.
    ASSERT_FALSE(find_frontmatter_end(s->frontmatter));
  }
}

}  // namespace
}  // namespace mv::frontmatter
