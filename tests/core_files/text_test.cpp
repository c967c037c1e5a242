/*
 * Checks the UTF-8 helpers and the reading of text files against literal byte sequences.
 * Validation, lossy repair, trimming and lower-casing are tested on strings alone; the file test
 * then shows that read_text_file refuses invalid bytes rather than repairing them. Only that last
 * test touches the disk, in a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text.h"
#include "support/temp_dir.h"

namespace mv::core {
namespace {

TEST(Utf8, ValidationTable) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xc3", false},              // truncated
      {"\x80", false},
      {"\xf5\x80\x80\x80", false},
  };
  // PrintToString escapes unprintable bytes, so a failure message shows which sequence was meant.
  for (const auto& [text, ok] : cases) EXPECT_EQ(is_valid_utf8(text), ok) << testing::PrintToString(text);
}

TEST(Utf8, LossyReplacesMaximalBadPrefixes) {
  // The bytes e2 82 begin a valid three-byte sequence that b breaks off. Together they become one
  // U+FFFD, and b itself is kept.
  EXPECT_EQ(utf8_lossy("a\xe2\x82"
                       "b"),
            "a\xef\xbf\xbd"
            "b");
  // Neither byte can begin a sequence, so each gets its own replacement character.
  EXPECT_EQ(utf8_lossy("\xff\xfe"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(utf8_lossy("ok\xc3\xa9"), "ok\xc3\xa9");
}

TEST(Text, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space("\xc2\xa0\t name \xe3\x80\x80\n"), "name");
  EXPECT_EQ(trim_white_space(" \xe2\x80\x8b "), "\xe2\x80\x8b");  // zero-width space is no White_Space
  EXPECT_EQ(trim_white_space("   "), "");
  EXPECT_EQ(trim_white_space_start("  a "), "a ");
  EXPECT_EQ(trim_white_space_end("  a "), "  a");
  // Trimming from the end must step over whole characters: the last byte of é stays, while the two
  // bytes of a no-break space go together.
  const std::pair<std::string_view, std::string_view> ends[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"a \t\n\v\f", "a"},
      {"caf\xc3\xa9 \n", "caf\xc3\xa9"},
      {"a\xc2\xa0\n", "a"},         // a no-break space before the line end
      {"a\xe3\x80\x80", "a"},       // an ideographic space last
      {"a\xe2\x82 ", "a\xe2\x82"},  // a cut-off sequence is no space
      {"\xc2\xa0 \xc2\xa0", ""},
  };
  for (const auto& [text, trimmed] : ends)
    EXPECT_EQ(trim_white_space_end(text), trimmed) << testing::PrintToString(text);
}

TEST(Text, FullLowerCasing) {
  EXPECT_EQ(to_lower("ABC def"), "abc def");
  EXPECT_EQ(to_lower("\xc3\x89MILE"), "\xc3\xa9mile");
  // Final sigma: ΟΔΟΣ → οδος with ς at the end.
  EXPECT_EQ(to_lower("\xce\x9f\xce\x94\xce\x9f\xce\xa3"), "\xce\xbf\xce\xb4\xce\xbf\xcf\x82");
  // İ lowers to i and a combining dot (one-to-many).
  EXPECT_EQ(to_lower("\xc4\xb0"), "i\xcc\x87");
}

TEST(ReadTextFile, Failures) {
  test::TempDir dir;
  auto missing = read_text_file(dir / "nope.md");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::FileNotFound);
  EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");

  // A folder exists, so this is a read error and not FileNotFound.
  auto folder = read_text_file(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind(), ErrorKind::FileReadError);

  // The byte ff never occurs in UTF-8, so the whole read fails although "ok" before it is valid.
  auto bad = read_text_file(dir.write("bad.md", "ok\xff"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), ErrorKind::FileReadError);
  EXPECT_EQ(bad.error().text(), "stream did not contain valid UTF-8");

  // The line ending comes back as CR LF: the reader does not convert it.
  auto good = read_text_file(dir.write("good.md", "caf\xc3\xa9\r\n"));
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, "caf\xc3\xa9\r\n");
}

}  // namespace
}  // namespace mv::core
