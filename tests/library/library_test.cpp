// The library document in the vault: item files for snippets and templates, library.json for
// the rest, the single-file form and overlapping saves.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "call.h"
#include "modules/library/library_items.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mv::test::call;
using nlohmann::json;

// Starts from defaults and lets extra win: update() overwrites equal keys, so a starred of true
// replaces the false set here, and it adds new ones such as sessionDocument.
json snippet(const std::string& id, const std::string& content, const json& extra = json::object()) {
  json s = {
      {"id", id}, {"name", "Name " + id}, {"content", content}, {"categories", json::array()}, {"starred", false}};
  s.update(extra);
  return s;
}

// Sends the document as text, because the command takes libraryData as a string. The check is
// EXPECT, not ASSERT, since ASSERT needs a function that returns void; a failed save is therefore
// recorded and its error value still returned.
json save(const fs::path& vault, const json& doc) {
  auto a = call("save_library", {{"libraryData", doc.dump()}, {"vaultPath", vault.string()}});
  EXPECT_TRUE(a.ok) << a.value.dump();
  return a.value;
}

// The answer is either null, passed on as it is for a vault without a library, or a string holding
// the document, which is parsed here. An answer of another kind is recorded as a failure and then
// makes get throw.
json load(const fs::path& vault) {
  auto a = call("load_library", {{"vaultPath", vault.string()}});
  EXPECT_TRUE(a.ok) << a.value.dump();
  if (a.value.is_null()) return a.value;
  EXPECT_TRUE(a.value.is_string());
  return json::parse(a.value.get<std::string>());
}

// Lists names one level deep, directories included, and throws when the folder does not exist. The
// set makes comparisons independent of directory order.
std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// Saves one document and checks the files on disk, then what load makes of them. Each snippet
// carries an edge case: s1 a category that is not a string, s2 trailing newlines, s3 no content,
// s4 a leading newline, s5 the session-document members.
TEST(Library, SaveAndLoadRoundTrip) {
  mv::test::TempDir d;
  fs::path v = d / "vault";
  json doc = {
      {"version", "1.0"},
      {"exportDate", "2025-01-01"},
      {"pipelines", json::array({{{"id", "p1"}}})},
      {"snippets", json::array({snippet("s1", "Hello", {{"categories", {"a", 5, "b"}}, {"starred", true}}),
                                snippet("s2", "two\n\n"), snippet("s3", ""), snippet("s4", "\nleading"),
                                snippet("s5", "x",
                                        {{"sessionDocument", true},
                                         {"sessionDocumentType", "letter"},
                                         {"sessionDocumentLabel", "Brief"}})})},
      {"templates", json::array({snippet("t1", "---\ncategories: [x]\nkind: own\n---\n\nTemplate body\n")})},
  };
  EXPECT_TRUE(save(v, doc).is_null());

  fs::path sn = v / "_meta/library/snippets";
  EXPECT_EQ(files_in(sn), (std::set<std::string>{"s1.md", "s2.md", "s3.md", "s4.md", "s5.md"}));
  EXPECT_EQ(mv::test::read_file(sn / "s3.md"), "---\nid: s3\nname: Name s3\ncategories: []\nstarred: false\n---\n\n");
  // Content that lacks a final newline gets one, so Hello is stored as Hello plus a newline; the
  // content of s2, checked next, already ends in one and is stored unchanged.
  EXPECT_TRUE(mv::test::read_file(sn / "s1.md").ends_with("starred: true\n---\n\nHello\n"));
  EXPECT_TRUE(mv::test::read_file(sn / "s2.md").ends_with("---\n\ntwo\n\n"));
  // library.json keeps everything else, sorted, without the item lists.
  EXPECT_EQ(mv::test::read_file(v / "_meta/library.json"),
            "{\n  \"exportDate\": \"2025-01-01\",\n  \"pipelines\": [\n    {\n      \"id\": \"p1\"\n    }\n  ],\n"
            "  \"version\": \"1.0\"\n}");

  json back = load(v);
  EXPECT_EQ(back["version"], "1.0");
  EXPECT_EQ(back["pipelines"], doc["pipelines"]);
  ASSERT_EQ(back["snippets"].size(), 5u);
  auto& s = back["snippets"];
  EXPECT_EQ(
      s[0],
      (json{{"id", "s1"}, {"name", "Name s1"}, {"categories", {"a", "b"}}, {"starred", true}, {"content", "Hello"}}));
  // Loading cuts both trailing newlines of s2, while the leading one of s4 below stays.
  EXPECT_EQ(s[1]["content"], "two");
  EXPECT_EQ(s[2]["content"], "");
  EXPECT_EQ(s[3]["content"], "\nleading");
  EXPECT_EQ(s[4]["sessionDocument"], true);  // session-document choices survive
  EXPECT_EQ(s[4]["sessionDocumentType"], "letter");
  EXPECT_EQ(s[4]["sessionDocumentLabel"], "Brief");
  EXPECT_FALSE(s[0].contains("sessionDocument"));
  // A body that opens with a --- block of its own comes back whole as content; just its last
  // newline is lost.
  EXPECT_EQ(back["templates"][0]["content"], "---\ncategories: [x]\nkind: own\n---\n\nTemplate body");
}

TEST(Library, FileNamesAndLooseValues) {
  mv::test::TempDir d;
  fs::path v = d / "vault";
  json items = json::array({{{"id", ""}, {"content", "u"}},
                            {{"id", "Café Notes"}, {"name", 3}, {"starred", "yes"}},
                            {{"id", "A b"}},
                            {{"id", "a-b"}}});
  save(v, {{"snippets", items}});
  // File names come from the id: lower case, accents dropped, spaces turned into hyphens, and
  // untitled for an empty one. The ids "A b" and "a-b" both give a-b, so one of them takes the
  // suffix -2.
  EXPECT_EQ(files_in(v / "_meta/library/snippets"),
            (std::set<std::string>{"untitled.md", "cafe-notes.md", "a-b.md", "a-b-2.md"}));
  json back = load(v)["snippets"];
  ASSERT_EQ(back.size(), 4u);
  std::set<std::string> ids;
  for (const auto& i : back) ids.insert(i["id"].get<std::string>());
  EXPECT_EQ(ids, (std::set<std::string>{"", "Café Notes", "A b", "a-b"}));
  for (const auto& i : back)
    if (i["id"] == "Café Notes") {
      EXPECT_EQ(i["name"], "");
      EXPECT_EQ(i["starred"], false);
    }
}

TEST(Library, SweepKeepsUnparseableFilesAndHandAddedKeys) {
  mv::test::TempDir d;
  fs::path v = d / "vault";
  fs::path sn = v / "_meta/library/snippets";
  save(v, {{"snippets", {snippet("keep", "k"), snippet("gone", "g")}}});
  // A key added by hand survives the next save, between categories and starred.
  std::string keep = mv::test::read_file(sn / "keep.md");
  keep.replace(keep.find("starred:"), 0, "owner: me\n");
  d.write("vault/_meta/library/snippets/keep.md", keep);
  // The frontmatter is closed but has no name, which makes the file unparseable and so exempt from
  // the sweep.
  d.write("vault/_meta/library/snippets/broken.md", "---\nid: b\n---\nno name\n");
  d.write("vault/_meta/library/snippets/notes.txt", "x");
  // This one has an id and a name, yet it is neither swept nor listed by the load below: the .md
  // suffix is matched by case.
  d.write("vault/_meta/library/snippets/UPPER.MD", "---\nid: u\nname: u\n---\n");
  fs::create_directories(sn / "folder.md");

  testing::internal::CaptureStderr();
  save(v, {{"snippets", {snippet("keep", "k2")}}});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(files_in(sn), (std::set<std::string>{"keep.md", "broken.md", "notes.txt", "UPPER.MD", "folder.md"}));
  EXPECT_NE(err.find("[Library] NOT sweeping unparseable file broken.md — fix its frontmatter to re-list it."),
            std::string::npos);
  EXPECT_NE(err.find("[Library] NOT sweeping unparseable file folder.md"), std::string::npos);
  std::string text = mv::test::read_file(sn / "keep.md");
  EXPECT_NE(text.find("categories: []\nowner: me\nstarred: false\n"), std::string::npos) << text;

  testing::internal::CaptureStderr();
  json back = load(v)["snippets"];
  err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(back.size(), 1u);
  // The hand-added owner stays in the file and does not reach the loaded item.
  EXPECT_EQ(back[0], (json{{"id", "keep"},
                           {"name", "Name keep"},
                           {"categories", json::array()},
                           {"starred", false},
                           {"content", "k2"}}));
  EXPECT_NE(err.find("[Library] Skipping malformed snippet " + (sn / "broken.md").string() + ": "), std::string::npos)
      << err;
  EXPECT_NE(err.find("missing field `name`"), std::string::npos) << err;

  // An empty list sweeps every parseable file.
  testing::internal::CaptureStderr();
  save(v, json::object());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(files_in(sn), (std::set<std::string>{"broken.md", "notes.txt", "UPPER.MD", "folder.md"}));
  EXPECT_TRUE(fs::is_directory(v / "_meta/library/templates"));
}

// Items are written in list order and old files are swept after that. The second item has no id,
// so first.md is already there, the third is not written, and old.md survives since the sweep is
// not reached.
TEST(Library, AnItemWithoutIdStopsBeforeTheSweep) {
  mv::test::TempDir d;
  fs::path v = d / "vault";
  save(v, {{"snippets", {snippet("old", "o")}}});
  auto a = call(
      "save_library",
      {{"libraryData", json{{"snippets", {snippet("first", "f"), {{"name", "no id"}}, snippet("after", "x")}}}.dump()},
       {"vaultPath", v.string()}});
  EXPECT_EQ(a.value, mv::test::error_json("ValidationError", "Snippet missing id"));
  EXPECT_EQ(files_in(v / "_meta/library/snippets"), (std::set<std::string>{"old.md", "first.md"}));
  // An id that is a number counts as missing, unlike a name of the wrong kind, which is saved as
  // empty.
  auto t =
      call("save_library", {{"libraryData", json{{"templates", {{{"id", 1}}}}}.dump()}, {"vaultPath", v.string()}});
  EXPECT_EQ(t.value, mv::test::error_json("ValidationError", "Template missing id"));
  auto bad = call("save_library", {{"libraryData", "{"}, {"vaultPath", (d / "other").string()}});
  EXPECT_EQ(bad.value["type"], "ParseError");
  // The _meta folder is there although the text failed to parse, so a failed save can still leave
  // folders behind.
  EXPECT_TRUE(fs::is_directory(d / "other/_meta"));
}

// A wrong kind gives an empty or false default for name, categories, starred and content, whereas
// the session-document members are absent from the loaded item. Text such as "yes" is not read as
// a boolean.
TEST(Library, ItemMembersOfAnotherKindAreSavedAsUnset) {
  mv::test::TempDir d;
  fs::path v = d / "vault";
  save(v, {{"snippets",
            {{{"id", "odd"},
              {"name", 5},
              {"categories", "a"},
              {"starred", "yes"},
              {"sessionDocument", "no"},
              {"sessionDocumentType", 1},
              {"content", 7}}}}});
  EXPECT_EQ(
      load(v)["snippets"],
      json::array({{{"id", "odd"}, {"name", ""}, {"categories", json::array()}, {"starred", false}, {"content", ""}}}));
}

TEST(Library, LoadForms) {
  mv::test::TempDir d;
  // No library at all: null, nothing created.
  EXPECT_TRUE(load(d / "empty").is_null());
  EXPECT_FALSE(fs::exists(d / "empty"));

  // Folders but no library.json.
  fs::create_directories(d / "f/_meta/library/templates");
  EXPECT_EQ(load(d / "f"), (json{{"snippets", json::array()}, {"templates", json::array()}}));

  // A library.json that is an array is returned unchanged.
  fs::create_directories(d / "a/_meta/library/snippets");
  d.write("a/_meta/library.json", "[1, 2]");
  EXPECT_EQ(load(d / "a"), json::parse("[1,2]"));

  // A stale snippets array in library.json is replaced by the folder's items.
  fs::create_directories(d / "s/_meta/library/snippets");
  d.write("s/_meta/library.json", R"({"snippets": [{"id": "stale"}], "x": 1})");
  EXPECT_EQ(load(d / "s"), (json{{"snippets", json::array()}, {"templates", json::array()}, {"x", 1}}));

  // A single-file library is split once.
  d.write("single/_meta/library.json",
          json{{"version", 2}, {"snippets", {snippet("one", "1"), snippet("two", "2")}}}.dump());
  // What separates this case from the stale one above is the missing library folder. With it
  // absent, load writes the lists out as item files and takes them out of library.json, which then
  // holds just the version.
  json got = load(d / "single");
  EXPECT_EQ(got["snippets"].size(), 2u);
  EXPECT_EQ(got["templates"], json::array());
  EXPECT_EQ(got["version"], 2);
  EXPECT_EQ(files_in(d / "single/_meta/library/snippets"), (std::set<std::string>{"one.md", "two.md"}));
  EXPECT_TRUE(fs::is_empty(d / "single/_meta/library/templates"));
  EXPECT_EQ(mv::test::read_file(d / "single/_meta/library.json"), "{\n  \"version\": 2\n}");
  // The second load reads the split form and has to give the same document, items in the same
  // order.
  EXPECT_EQ(load(d / "single"), got);
}

// Eight threads save the small document and eight the big one, in no fixed order. The v in
// library.json tells which save came last: 1 requires exactly a.md and b.md, 2 requires all four
// files. A v of 1 next to c.md would mean that two saves had interleaved.
TEST(Library, OverlappingSavesNeverDeleteEachOthersFiles) {
  mv::test::TempDir d;
  fs::path v = d / "vault";
  json small = {{"v", 1}, {"snippets", {snippet("a", "a"), snippet("b", "b")}}};
  json big = {{"v", 2}, {"snippets", {snippet("a", "a"), snippet("b", "b"), snippet("c", "c"), snippet("d", "d")}}};
  for (int round = 0; round < 5; ++round) {
    std::vector<std::thread> threads;
    threads.reserve(16);
    for (int i = 0; i < 16; ++i) threads.emplace_back([&, i] { save(v, i % 2 ? big : small); });
    for (auto& t : threads) t.join();
    // Whatever came last, the folder and library.json belong to the same save.
    json rest = json::parse(mv::test::read_file(v / "_meta/library.json"));
    std::set<std::string> files = files_in(v / "_meta/library/snippets");
    if (rest["v"] == 1)
      EXPECT_EQ(files, (std::set<std::string>{"a.md", "b.md"}));
    else
      EXPECT_EQ(files, (std::set<std::string>{"a.md", "b.md", "c.md", "d.md"}));
  }
}

}  // namespace

namespace {

TEST(Library, UnreadableDocumentAndBadPaths) {
  mv::test::TempDir d;
  d.write("v/_meta/library.json", "{not json");
  auto a = mv::test::call("load_library", {{"vaultPath", (d / "v").string()}});
  EXPECT_EQ(a.value["type"], "ParseError");
  // The byte 0xff cannot occur in UTF-8, so this fails as a read error, a different type from the
  // one the broken JSON above gives.
  d.write("u/_meta/library.json", "\xff\xfe");
  auto b = mv::test::call("load_library", {{"vaultPath", (d / "u").string()}});
  EXPECT_EQ(b.value, mv::test::error_json("FileReadError", "stream did not contain valid UTF-8"));
  for (const char* cmd : {"load_library", "save_library"}) {
    auto c = mv::test::call(cmd, {{"vaultPath", "../v"}, {"libraryData", "{}"}});
    EXPECT_EQ(c.value, mv::test::error_json("ValidationError", "Vuvod path must not contain '..' components")) << cmd;
  }
}

}  // namespace
