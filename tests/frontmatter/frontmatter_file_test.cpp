/*
 * Tests how files with front matter are cut up and put together, apart from any real record type.
 * Probe carries its YAML as plain text through its own from_yaml_text and to_yaml_text, so the
 * expected strings show which line breaks are kept, added or dropped. Both specializations must
 * stand before the first use of parse_frontmatter or write_frontmatter_file with Probe.
 */
#include <gtest/gtest.h>

#include <string>

#include "modules/frontmatter/frontmatter.h"
#include "support/temp_dir.h"

// A stand-in record whose YAML form is its text, so these tests see exactly what the front-matter
// routines hand to a record type's reader and take from its writer.
namespace {
struct Probe {
  std::string yaml;
};
}  // namespace

namespace mv::core {
// Text of only spaces and line breaks is refused, which gives the tests a reader failure with a
// known message.
template <>
std::expected<Probe, std::string> from_yaml_text<Probe>(std::string_view yaml) {
  if (yaml.find_first_not_of(" \r\n") == std::string_view::npos) return std::unexpected("EOF while parsing a value");
  return Probe{std::string(yaml)};
}
// The text "!fail" is the switch that makes writing fail; other texts come back unchanged.
template <>
std::expected<std::string, std::string> to_yaml_text<Probe>(const Probe& p) {
  if (p.yaml == "!fail") return std::unexpected("cannot write");
  return p.yaml;
}
}  // namespace mv::core

namespace mv::frontmatter {
namespace {

using core::ErrorKind;

TEST(ParseFrontmatter, HandsTheFrontMatterToTheReaderAndCopiesTheBody) {
  test::TempDir dir;
  // The byte order mark and the blank line before the first "---" are skipped, and one blank line
  // after the closing "---" is dropped. The line ends inside the front matter and the body stay
  // CRLF.
  auto crlf = dir.write("crlf.md", "\xEF\xBB\xBF\r\n---\r\nname: x\r\n---\r\n\r\nline\r\n");
  auto r = parse_frontmatter<Probe>(crlf);
  ASSERT_TRUE(r) << core::describe_error(r.error());
  EXPECT_EQ(r->first.yaml, "name: x\r\n");
  EXPECT_EQ(r->second, "line\r\n");
}

TEST(ParseFrontmatter, Failures) {
  test::TempDir dir;
  struct Case {
    const char* file;
    const char* content;  // nullptr: no file
    ErrorKind kind;
  };
  // The kinds follow how far reading gets. Bytes that are not UTF-8 already fail as a read error;
  // "--- " with a trailing space does not close the block, so front matter counts as missing;
  // "---\n---\n" is complete but empty and fails only in the reader.
  const Case cases[] = {
      {"missing.md", nullptr, ErrorKind::FileReadError},
      {"latin1.md", "---\nname: caf\xe9\n---\n", ErrorKind::FileReadError},
      {"open-only.md", "---\n", ErrorKind::FrontmatterMissing},
      {"dash-space.md", "---\nname: x\n--- \n", ErrorKind::FrontmatterMissing},
      {"empty.md", "", ErrorKind::FrontmatterMissing},
      {"empty-fm.md", "---\n---\n", ErrorKind::FrontmatterInvalidYaml},
  };
  for (const auto& c : cases) {
    auto path = c.content ? dir.write(c.file, c.content) : dir / c.file;
    auto r = parse_frontmatter<Probe>(path);
    ASSERT_FALSE(r) << c.file;
    EXPECT_EQ(r.error().kind(), c.kind) << c.file;
    if (c.kind == ErrorKind::FrontmatterMissing) {
      EXPECT_EQ(r.error().text(), path.string());
    }
    if (c.kind == ErrorKind::FrontmatterInvalidYaml) {
      // Here the path is the origin and the text is the reader's own message, whereas for missing
      // front matter the path is the text.
      EXPECT_EQ(r.error().origin(), path.string());
      EXPECT_EQ(r.error().text(), "EOF while parsing a value");
    }
  }
  auto missing = parse_frontmatter<Probe>(dir / "missing.md");
  EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");
  auto latin = parse_frontmatter<Probe>(dir / "latin1.md");
  EXPECT_EQ(latin.error().text(), "stream did not contain valid UTF-8");
}

TEST(WriteFrontmatterFile, ExactBytesAndRoundTrip) {
  test::TempDir dir;
  struct Case {
    std::string yaml;
    std::string body;
    std::string file;
  };
  // The YAML ends in exactly one line break, whether it came with none or three, and one blank
  // line is put before the body. Reading removes just that one, so a body starting with "\n\n"
  // keeps both breaks, and a body starting with "---" is not taken for a delimiter.
  const Case cases[] = {
      {"name: x\n", "body\n", "---\nname: x\n---\n\nbody\n"},
      {"name: x\n\n\n", "", "---\nname: x\n---\n\n"},
      {"name: x", "\n\ntwo blank lines first", "---\nname: x\n---\n\n\n\ntwo blank lines first"},
      {"a: 1\n", "---\nbody that starts with dashes\r\n", "---\na: 1\n---\n\n---\nbody that starts with dashes\r\n"},
  };
  for (const auto& c : cases) {
    auto path = dir / "rec.md";
    ASSERT_TRUE(write_frontmatter_file({}, path, Probe{c.yaml}, c.body));
    EXPECT_EQ(test::read_file(path), c.file);
    auto back = parse_frontmatter<Probe>(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->second, c.body);
  }
  // The record is turned into text before a file is made, so a failure there leaves nothing on
  // disk.
  auto bad = write_frontmatter_file({}, dir / "bad.md", Probe{"!fail"}, "");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), ErrorKind::SerializationError);
  EXPECT_EQ(bad.error().text(), "cannot write");
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.md"));
  auto nofolder = write_frontmatter_file({}, dir / "no" / "rec.md", Probe{"a: 1"}, "");
  ASSERT_FALSE(nofolder);
  EXPECT_EQ(nofolder.error().kind(), ErrorKind::FileWriteError);
}

}  // namespace
}  // namespace mv::frontmatter
