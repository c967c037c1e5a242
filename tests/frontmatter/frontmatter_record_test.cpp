#include <gtest/gtest.h>

#include <string>

#include "core/record.h"
#include "modules/frontmatter/frontmatter.h"
#include "support/temp_dir.h"

namespace mv::frontmatter {
namespace {

struct NoteRecord {
  std::string title;
  std::string note;
  // The description is built on the first call and kept, so the returned reference stays valid.
  static const core::Record<NoteRecord>& record_spec() {
    static const auto spec = core::Record<NoteRecord>("NoteRecord", core::Absent::Omit)
                                 .required("title", &NoteRecord::title)
                                 .field("note", &NoteRecord::note);
    return spec;
  }
};

using core::ErrorKind;

TEST(FrontmatterRecord, ReaderMessagesAndRoundTrip) {
  test::TempDir dir;
  struct Case {
    const char* name;
    const char* content;
    const char* message;  // nullptr: reads
  };
  // Front matter holding only a comment counts as empty. In "two-docs.md" the "--- " with a
  // trailing space does not close the block; it passes into the YAML, where it starts a second
  // document.
  const Case cases[] = {
      {"empty.md", "---\n---\n", "EOF while parsing a value"},
      {"blank.md", "---\n  \n# only a comment\n---\nbody", "EOF while parsing a value"},
      {"two-docs.md", "---\ntitle: a\n--- \ntitle: b\n---\n",
       "deserializing from YAML containing more than one document is not supported"},
      {"crlf.md", "---\r\ntitle: T\r\nnote: |\r\n  a\r\n---\r\n\r\nbody\r\n", nullptr},
  };
  for (const auto& c : cases) {
    auto path = dir.write(c.name, c.content);
    auto r = parse_frontmatter<NoteRecord>(path);
    // Only the CRLF case comes here, hence the fixed title and body below.
    if (c.message == nullptr) {
      ASSERT_TRUE(r) << c.name << ": " << core::describe_error(r.error());
      EXPECT_EQ(r->first.title, "T");
      EXPECT_EQ(r->second, "body\r\n");
      continue;
    }
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().kind(), ErrorKind::FrontmatterInvalidYaml) << c.name;
    EXPECT_EQ(r.error().text(), c.message) << c.name;
  }
  auto missing = parse_frontmatter<NoteRecord>(dir.write("missing.md", "---\nnote: x\n---\n"));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().text().starts_with("missing field `title`")) << missing.error().text();

  const auto path = dir / "round.md";
  // Unquoted, the title 12 would read back as a number; the note has no final line break, hence
  // "|-".
  ASSERT_TRUE(write_frontmatter_file({}, path, NoteRecord{"12", "line 1\nline 2"}, ""));
  EXPECT_EQ(test::read_file(path), "---\ntitle: '12'\nnote: |-\n  line 1\n  line 2\n---\n\n");
  auto back = parse_frontmatter<NoteRecord>(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first.title, "12");
  EXPECT_EQ(back->first.note, "line 1\nline 2");
  EXPECT_EQ(back->second, "");
}

}  // namespace
}  // namespace mv::frontmatter
