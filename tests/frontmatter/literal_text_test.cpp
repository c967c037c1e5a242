// The text of a literal block read by lines: for every shape it is the text the YAML parser
// reads, or none.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/yaml_node.h"
#include "modules/frontmatter/literal_text.h"
#include "modules/frontmatter/unread_values.h"

namespace mv::frontmatter {
namespace {

// The parser's text of the top-level key "notes".
std::optional<std::string> parsed_notes(const std::string& yaml) {
  auto root = core::parse_yaml_single(yaml);
  if (!root || !*root || !(*root)->is_mapping()) return std::nullopt;
  for (std::size_t i = 0; i < (*root)->entry_count(); ++i)
    if ((*root)->key(i).text == "notes") return (*root)->value(i).text;
  return std::nullopt;
}

TEST(LiteralText, EveryShapeReadsAsTheParserReadsIt) {
  struct Shape {
    const char* what;
    std::string yaml;
    bool read;  // whether the line reader gives a text
  };
  const Shape shapes[] = {
      {"clip", "name: A\nnotes: |\n  one\n  two\nb: 1\n", true},
      {"strip", "notes: |-\n  one\n  two\n\nb: 1\n", true},
      {"keep", "notes: |+\n  one\n\n\nb: 1\n", true},
      {"indentation digit", "notes: |2\n    deeper\n  at two\nb: 1\n", true},
      {"digit and sign", "notes: |-2\n   x\n  y\n", true},
      {"leading blank lines", "notes: |\n\n  \n  x\nb: 1\n", true},
      {"blank lines inside", "notes: |\n  a\n\n \n  b\nb: 1\n", true},
      {"spaces past the indentation", "notes: |\n  a\n      \n  b\n     \nb: 1\n", true},
      {"more indented lines", "notes: |\n  a\n    b\n  c\n", true},
      {"CRLF", "notes: |\r\n  a\r\n\r\n  b\r\nc: 1\r\n", true},
      {"text that looks like keys", "notes: |\n  name: x\n  - y\n  'z\n  # not a comment\n", true},
      {"at the end of the front matter", "a: 1\nnotes: |\n  last\n", true},
      {"folded", "notes: >\n  a\n  b\n", false},
      {"header comment", "notes: | # c\n  a\n", false},
      {"no text", "notes: |\n\nb: 1\n", false},
      {"last line without a line end", "notes: |\n  a", false},
      {"not a block", "notes: 'a'\n", false},
      {"no such key", "note: |\n  a\n", false},
  };
  constexpr std::array<std::string_view, 1> kNotes = {"notes"};
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(without_values(s.yaml, kNotes) || !s.read);
    auto text = literal_text(s.yaml, "notes");
    EXPECT_EQ(text.has_value(), s.read);
    if (text) {
      EXPECT_EQ(text, parsed_notes(s.yaml));
    }
    // Read over the file's own text, which holds the front matter: the same text, or the file's
    // text unchanged.
    const std::string file = "---\n" + s.yaml + "---\n\n";
    std::string in_place = file;
    const bool read = literal_text_in_place(in_place, std::string_view(in_place).substr(4, s.yaml.size()), "notes");
    EXPECT_EQ(read, s.read);
    EXPECT_EQ(in_place, text ? *text : file);
  }
}

}  // namespace
}  // namespace mv::frontmatter
