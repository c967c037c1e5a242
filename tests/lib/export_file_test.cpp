// read_export_file: the whole file as UTF-8 text, with the file system's errors.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "lib/command_table.h"
#include "lib/runtime.h"
#include "support/temp_dir.h"

namespace {

using mv::lib::Answer;
using mv::lib::App;
using mv::lib::Payload;
using nlohmann::json;

// Gives each call its own App and runtime. The sink writes to locals by reference, which works
// because the answer comes before handle_command returns; the counter then checks that it came
// exactly once.
Answer call(const json& args) {
  App app(std::make_shared<mv::lib::Runtime>(), nullptr);
  Answer got;
  int n = 0;
  // A main-thread command: answered before the dispatch returns.
  EXPECT_TRUE(mv::lib::handle_command(app, "read_export_file", Payload{args}, [&](Answer a) {
    got = std::move(a);
    ++n;
  }));
  EXPECT_EQ(n, 1);
  return got;
}

TEST(ReadExportFile, ReturnsTheWholeTextAsAJsonString) {
  mv::test::TempDir dir;
  // The contents happen to be JSON, but the answer must be the raw text, with line breaks, quotes
  // and non-ASCII characters unchanged, and not a parsed object.
  std::string text = "{\n  \"theme\": \"dark\",\n  \"name\": \"Zoë — ✓\"\n}\n";
  auto p = dir.write("export.json", text);
  Answer a = call({{"path", p.string()}});
  ASSERT_TRUE(a.ok) << a.value.dump();
  EXPECT_EQ(a.value, json(text));

  // An empty file is a success with an empty string, not an error.
  Answer empty = call({{"path", dir.write("empty.json", "").string()}});
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.value, json(""));
}

TEST(ReadExportFile, Failures) {
  mv::test::TempDir dir;
  // Four ways to break UTF-8: a lead byte followed by a byte that does not continue it, an
  // overlong form, an encoded surrogate, and a sequence cut off by the end of the file after valid
  // text.
  auto bad = dir.write("bad.json", std::string("{\"a\":\"\xC3\x28\"}"));
  auto overlong = dir.write("overlong.json", std::string("\xC0\xAF"));
  auto surrogate = dir.write("surrogate.json", std::string("\xED\xA0\x80"));
  auto cut = dir.write("cut.json", std::string("ok \xE2\x9C"));
  struct Case {
    std::string path;
    const char* type;
    std::string message;
  } cases[] = {
      {(dir / "missing.json").string(), "FileNotFound", "No such file or directory (os error 2)"},
      {(dir / "no/such/folder/x.json").string(), "FileNotFound", "No such file or directory (os error 2)"},
      {dir.path().string(), "FileReadError", "Is a directory (os error 21)"},
      {bad.string(), "FileReadError", "stream did not contain valid UTF-8"},
      {overlong.string(), "FileReadError", "stream did not contain valid UTF-8"},
      {surrogate.string(), "FileReadError", "stream did not contain valid UTF-8"},
      {cut.string(), "FileReadError", "stream did not contain valid UTF-8"},
  };
  for (const auto& k : cases) {
    Answer a = call({{"path", k.path}});
    EXPECT_FALSE(a.ok) << k.path;
    // The whole object is compared, so an additional member would fail as well.
    EXPECT_EQ(a.value, (json{{"type", k.type}, {"message", k.message}})) << k.path;
  }
  if (::geteuid() != 0) {  // root reads anything
    auto locked = dir.write("locked.json", "{}");
    ::chmod(locked.c_str(), 0);
    // With all permission bits cleared, opening the file is refused for an ordinary user, and the
    // system's error number 13 appears in the message.
    Answer a = call({{"path", locked.string()}});
    EXPECT_EQ(a.value, (json{{"type", "FileReadError"}, {"message", "Permission denied (os error 13)"}}));
  }
}

TEST(ReadExportFile, PathIsRequiredText) {
  Answer a = call(json::object());
  EXPECT_EQ(
      a.value,
      json("invalid args `path` for command `read_export_file`: command read_export_file missing required key path"));
  // A present value of the wrong type gets a different text from a missing one, and that text
  // quotes the value.
  Answer b = call({{"path", 3}});
  EXPECT_EQ(b.value,
            json("invalid args `path` for command `read_export_file`: invalid type: integer `3`, expected a string"));
}

}  // namespace
