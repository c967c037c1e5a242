#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command_table.h"
#include "lib/runtime.h"
#include "modules/todos/todo_file.h"
#include "support/temp_dir.h"

namespace mv::todos {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class TodoCommands : public ::testing::Test {
 protected:
  // Puts the fixture's vault path into its own copy of the arguments, replacing one the test may
  // have passed. Tests that need another vault therefore invoke the command themselves.
  lib::Answer call(std::string_view name, json args) {
    args["vaultPath"] = vault_.path().string();
    const auto* cmd = lib::program_commands().find(name);
    EXPECT_NE(cmd, nullptr) << name;
    return cmd->invoke(app_, lib::Payload{std::move(args)});
  }
  json ok(std::string_view name, json args) {
    auto a = call(name, std::move(args));
    EXPECT_TRUE(a.ok) << name << ": " << a.value.dump();
    return a.value;
  }
  json err(std::string_view name, json args) {
    auto a = call(name, std::move(args));
    EXPECT_FALSE(a.ok) << name;
    return a.value;
  }
  // Takes the folder name, with the date in brackets if there is one, not the shortened name that
  // appears in the title.
  std::string todo(std::string_view person) { return test::read_file(vault_ / std::string(person) / "todo.md"); }

  lib::App app_{std::make_shared<lib::Runtime>(), nullptr};
  test::TempDir vault_;
};

TEST_F(TodoCommands, AppendCreatesTheFileAndTrims) {
  fs::create_directories(vault_ / "Anna Berg (1980-01-01)");
  EXPECT_EQ(ok("append_todo_to_file", {{"patientName", "Anna Berg (1980-01-01)"}, {"text", "  Call  "}}), nullptr);
  // The title leaves out the bracketed date, and the text is trimmed before it becomes an item.
  EXPECT_EQ(todo("Anna Berg (1980-01-01)"), "# Todos - Anna Berg\n\n## Quick notes\n- [ ] Call\n");
  // A source is trimmed and added behind the text; a blank one, as in the next call, adds nothing.
  ok("append_todo_to_file", {{"patientName", "Anna Berg (1980-01-01)"}, {"text", "Mail"}, {"source", " Intake "}});
  ok("append_referral_to_todo", {{"patientName", "Anna Berg (1980-01-01)"}, {"bullet", "Physio"}, {"source", "  "}});
  // The new referral section goes directly under the title, so the blank line that followed the
  // title now stands between the two sections.
  EXPECT_EQ(
      todo("Anna Berg (1980-01-01)"),
      "# Todos - Anna Berg\n## Referrals\n- [ ] Physio\n\n## Quick notes\n- [ ] Call\n- [ ] Mail *(from: Intake)*\n");
  // The to-do count leaves out the item under the referral heading, which has its own count.
  EXPECT_EQ(ok("count_open_todos", {{"patientName", "Anna Berg (1980-01-01)"}}), 2);
  EXPECT_EQ(ok("count_open_referrals", {{"patientName", "Anna Berg (1980-01-01)"}}), 1);
  // A blank text changes nothing and creates nothing.
  EXPECT_EQ(ok("append_todo_to_file", {{"patientName", "Nobody"}, {"text", " \t"}}), nullptr);
  // Blank text is answered before the folder is looked for: real text for a person without a
  // folder would give FileNotFound.
  EXPECT_FALSE(fs::exists(vault_ / "Nobody"));
  EXPECT_EQ(ok("count_open_todos", {{"patientName", "Nobody"}}), 0);
}

TEST_F(TodoCommands, RefusedNamesTouchNothing) {
  // An empty name has its own message; the other three share one because they could lead to a path
  // other than a folder directly in the vault.
  const std::pair<const char*, const char*> names[] = {
      {"", "Patient name cannot be empty"},
      {"..", "Patient name contains invalid path characters"},
      {"a/b", "Patient name contains invalid path characters"},
      {".", "Patient name contains invalid path characters"},
  };
  for (const auto& [name, message] : names) {
    // The same arguments go to all four commands, which ignore the ones they have no use for.
    for (const char* cmd : {"append_todo_to_file", "count_open_todos", "read_todo_file", "save_todo_file"}) {
      auto e = err(cmd, {{"patientName", name}, {"text", "x"}, {"content", "x"}});
      EXPECT_EQ(e, json({{"type", "ValidationError"}, {"message", message}})) << cmd << " " << name;
    }
    // The bad name comes second, after a valid item, and still refuses the whole batch.
    auto bulk = err("bulk_complete_todos", {{"items", json::array({{{"patientFolder", "ok"}, {"line", "- [ ] a"}},
                                                                   {{"patientFolder", name}, {"line", "- [ ] a"}}})}});
    EXPECT_EQ(bulk["message"], message);
  }
  // Not even "_meta", where a write makes its lock file, may appear: names are checked before
  // that.
  EXPECT_TRUE(fs::is_empty(vault_.path()));
}

TEST_F(TodoCommands, ReadAndSaveKeepBytes) {
  // A missing file is answered with null, which keeps it apart from an empty file.
  EXPECT_EQ(ok("read_todo_file", {{"patientName", "Anna"}}), nullptr);
  // Despite the variable's name the vault exists; it is the person's folder that is missing, and
  // that is still a success.
  auto missing_vault = call("read_todo_file", {{"patientName", "Anna"}});
  EXPECT_TRUE(missing_vault.ok);
  fs::create_directories(vault_ / "Anna");
  // Saving stores the text as given, CRLF included, unlike appending and ticking, which rewrite
  // the line ends.
  ok("save_todo_file", {{"patientName", "Anna"}, {"content", "a\r\nb"}});
  EXPECT_EQ(todo("Anna"), "a\r\nb");
  EXPECT_EQ(ok("read_todo_file", {{"patientName", "Anna"}}), "a\r\nb");
  ok("save_todo_file", {{"patientName", "Anna"}, {"content", ""}});
  EXPECT_EQ(todo("Anna"), "");
  // In UTF-8 the byte E9 opens a three-byte sequence, so a line feed right after it makes the text
  // invalid.
  vault_.write("Bad/todo.md", "- [ ] caf\xe9\n");
  EXPECT_EQ(err("read_todo_file", {{"patientName", "Bad"}}),
            json({{"type", "FileReadError"}, {"message", "stream did not contain valid UTF-8"}}));
  EXPECT_EQ(err("count_open_todos", {{"patientName", "Bad"}})["type"], "FileReadError");
  // Appending has to read the old text first, so an unreadable file stops it before the write and
  // the bytes survive.
  EXPECT_EQ(err("append_todo_to_file", {{"patientName", "Bad"}, {"text", "x"}})["type"], "FileReadError");
  EXPECT_EQ(test::read_file(vault_ / "Bad" / "todo.md"), "- [ ] caf\xe9\n");
}

TEST_F(TodoCommands, AFailedAppendWriteIsAWriteError) {
  // The temporary file beside todo.md is blocked by a folder: the append's write fails and the
  // old text stays.
  vault_.write("Anna/todo.md", "# Todos - Anna\n");
  // The inner folder keeps the blocking one from being empty, so a plain remove could not clear it
  // out of the way either.
  fs::create_directories(vault_ / "Anna" / "todo.md.tmp" / "inner");
  for (const char* cmd : {"append_todo_to_file", "append_referral_to_todo"}) {
    // Carries both "text" and "bullet", so one set of arguments fits both commands.
    auto e = err(cmd, {{"patientName", "Anna"}, {"text", "x"}, {"bullet", "x"}});
    EXPECT_EQ(e["type"], "FileWriteError") << cmd << " " << e.dump();
  }
  EXPECT_EQ(todo("Anna"), "# Todos - Anna\n");
}

TEST_F(TodoCommands, ExtractWritesADatedBlock) {
  const std::string report = "# Report\n- [ ] Not this\n## Todo\n- [ ] Call GP\n## Referrals\n- [ ] Not this either\n";
  fs::create_directories(vault_ / "Anna Berg (1980-01-01)");
  fs::create_directories(vault_ / "E");
  // The date is passed in, which makes the heading predictable. ASSERT is used because comparing
  // the file makes no sense if the extraction failed.
  ASSERT_TRUE(extract_report_todos_to_file(vault_.path(), "Anna Berg (1980-01-01)", "Back pain",
                                           "Occupational Medicine", "Consult.md", report, "2024-05-01"));
  // The heading shows the report name without ".md", while the source behind the item keeps the
  // full file name, after specialty and episode.
  EXPECT_EQ(todo("Anna Berg (1980-01-01)"),
            "# Todos - Anna Berg\n\n### 2024-05-01 - Consult\n"
            "- [ ] Call GP *(from: Occupational Medicine / Back pain / Consult.md)*\n\n");

  // An existing file keeps its title, even one with another name. The blank line at its end is
  // dropped before the block is added, and both ".md" endings of the report name go from the
  // heading.
  vault_.write("B/todo.md", "# Todos - Anna Berg\n\n## Quick notes\n- [ ] a\n\n");
  ASSERT_TRUE(extract_report_todos_to_file(vault_.path(), "B", "Back pain", "Occupational Medicine", "Consult.md.md",
                                           report, "2024-05-01"));
  EXPECT_EQ(todo("B"),
            "# Todos - Anna Berg\n\n## Quick notes\n- [ ] a\n### 2024-05-01 - Consult\n"
            "- [ ] Call GP *(from: Occupational Medicine / Back pain / Consult.md.md)*\n\n");

  // An empty file that exists gets no title, unlike a missing one. The ending is matched by case,
  // so "r.MD" stays whole in the heading.
  vault_.write("C/todo.md", "");
  ASSERT_TRUE(extract_report_todos_to_file(vault_.path(), "C", "E", "S", "r.MD", report, "2024-05-01"));
  EXPECT_EQ(todo("C"), "\n### 2024-05-01 - r.MD\n- [ ] Call GP *(from: S / E / r.MD)*\n\n");

  // No to-dos in the report: nothing is created.
  EXPECT_EQ(ok("extract_todos_to_file", {{"patientName", "D"},
                                         {"episodeName", "E"},
                                         {"specialty", "S"},
                                         {"reportFilename", "r.md"},
                                         {"content", "## Referrals\n- [ ] x\n"}}),
            nullptr);
  // The folder of D does not exist either, yet the answer is a success: without items the write,
  // and its check for the folder, is not reached.
  EXPECT_FALSE(fs::exists(vault_ / "D"));

  // The command is given no date, so the heading carries today's local date.
  ok("extract_todos_to_file",
     {{"patientName", "E"}, {"episodeName", "E"}, {"specialty", "S"}, {"reportFilename", "r.md"}, {"content", report}});
  EXPECT_EQ(todo("E"), "# Todos - E\n\n### " + local_date_today() + " - r\n- [ ] Call GP *(from: S / E / r.md)*\n\n");
}

TEST_F(TodoCommands, BulkCompleteTicksEachTargetOnce) {
  // The lines are chosen to be easily confused: the same item with and without an indent, and a
  // line with a second box in its text.
  vault_.write("A/todo.md", "- [ ] Call\r\n   - [ ] Call\r\n- [ ] a - [ ] b\r\n- [x] Done\r\n");
  vault_.write("B/todo.md", "- [x] Call\r\n");
  const auto target = [](const char* folder, const char* line) {
    return json{{"patientFolder", folder}, {"line", line}};
  };
  EXPECT_EQ(ok("bulk_complete_todos", {{"items", json::array()}}), 0);
  // Five targets give two ticks. File lines are compared without their indent but the target as
  // given, so the indented target, here in the [folder, line] form, matches nothing. B's item is
  // already ticked and Nobody has no folder; neither is an error.
  EXPECT_EQ(
      ok("bulk_complete_todos", {{"items", json::array({target("A", "- [ ] Call"), target("A", "- [ ] a - [ ] b"),
                                                        json::array({"A", "   - [ ] Call"}), target("B", "- [ ] Call"),
                                                        target("Nobody", "- [ ] x")})}}),
      2);
  // Only the first box of a line is ticked. A file that changes is written back with LF line ends,
  // and the indent is kept.
  EXPECT_EQ(todo("A"), "- [x] Call\n   - [ ] Call\n- [x] a - [ ] b\n- [x] Done\n");
  EXPECT_EQ(todo("B"), "- [x] Call\r\n");  // nothing ticked: bytes kept
  // The first "- [ ] Call" is already ticked, so the indented one is the only match left and the
  // second target finds nothing.
  EXPECT_EQ(ok("bulk_complete_todos", {{"items", json::array({target("A", "- [ ] Call"), target("A", "- [ ] Call")})}}),
            1);
  EXPECT_EQ(todo("A"), "- [x] Call\n   - [x] Call\n- [x] a - [ ] b\n- [x] Done\n");

  vault_.write("C/todo.md", "- [ ] Call\n- [ ] Call\n");
  // Each target uses up one line, so two equal targets tick two equal lines.
  EXPECT_EQ(ok("bulk_complete_todos", {{"items", json::array({target("C", "- [ ] Call"), target("C", "- [ ] Call")})}}),
            2);

  // One malformed item of each kind: a pair without its line, an object without "line", a line
  // that is a number, and a bare string. The answer is then a plain string, not the usual object
  // with type and message.
  for (const json& bad : {json::array({json::array({"A"})}), json::array({json{{"patientFolder", "A"}}}),
                          json::array({json{{"patientFolder", "A"}, {"line", 5}}}), json::array({"A"})}) {
    auto a = call("bulk_complete_todos", {{"items", bad}});
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.value.is_string()) << a.value.dump();  // refused by argument decoding
  }
}

TEST_F(TodoCommands, ScanSkipsHiddenAndUnreadableFolders) {
  // The folder is written before A so that the order of the result can show sorting rather than
  // order of creation.
  vault_.write("B (1990-01-01)/todo.md",
               "## 2025-03-01 Intake\n- [ ] b1 *(from: S / E / r.md)*\n### Sub\n- [ ] b2\n"
               "## Plain\n- [ ] b3\n");
  vault_.write("A/todo.md", "## Referrals\n- [ ] a1\n");
  vault_.write("_meta/todo.md", "- [ ] meta\n");
  vault_.write(".hidden/todo.md", "- [ ] hidden\n");
  vault_.write("todo.md", "- [ ] root file\n");
  vault_.write("Bad/todo.md", "- [ ] \xff\n");
  vault_.write("NoFile/notes.md", "- [ ] x\n");
  // A link to a folder is scanned like a folder. The total is one item from A, three from B and
  // one from Linked.
  fs::create_directory_symlink(vault_ / "A", vault_ / "Linked");
  auto items = ok("scan_all_open_todos", json::object());
  ASSERT_EQ(items.size(), 5u) << items.dump();
  EXPECT_EQ(items[0], json({{"patientFolder", "A"},
                            {"patientName", "A"},
                            {"line", "- [ ] a1"},
                            {"text", "a1"},
                            {"date", nullptr},
                            {"isReferral", true}}));
  EXPECT_EQ(items[1]["patientName"], "B");
  EXPECT_EQ(items[1]["text"], "b1");
  EXPECT_EQ(items[1]["line"], "- [ ] b1 *(from: S / E / r.md)*");
  EXPECT_EQ(items[1]["date"], "2025-03-01");
  // The item b2 stands under an undated level 3 heading and keeps the date of the level 2 heading
  // above it.
  EXPECT_EQ(items[2]["date"], "2025-03-01");
  // An undated heading of level 2 ends the date.
  EXPECT_EQ(items[3]["date"], nullptr);
  EXPECT_EQ(items[4]["patientFolder"], "Linked");

  // Invoked without the helper, which would put the existing vault in place of the missing one.
  auto none = lib::program_commands()
                  .find("scan_all_open_todos")
                  ->invoke(app_, lib::Payload{json{{"vaultPath", (vault_ / "missing").string()}}});
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.value, json::array());
}

TEST_F(TodoCommands, CountsOfAllPersonsInOneCallMatchThePerPersonCounts) {
  // To-dos are "top" and t1, referrals r1 and r2: the level 4 heading does not end the referral
  // section, and the ticked item counts for neither.
  vault_.write("B (1990-01-01)/todo.md",
               "- [ ] top\n## Referrals\n- [ ] r1\n#### Deeper\n- [ ] r2\n## Todos\n- [ ] t1\n- [x] done\n");
  vault_.write("A/todo.md", "## Referrals\n- [ ] a1\n");
  vault_.write("C/todo.md", "- [x] all done\n## Referrals\n- [x] sent\n");
  vault_.write("_meta/todo.md", "- [ ] meta\n");
  vault_.write(".hidden/todo.md", "- [ ] hidden\n");
  vault_.write("Bad/todo.md", "- [ ] \xff\n");
  vault_.write("NoFile/notes.md", "- [ ] x\n");
  fs::create_directory_symlink(vault_ / "B (1990-01-01)", vault_ / "Linked");
  const json all = ok("count_open_items_all", json::object());
  // Persons with a count of zero are left out of that map, so A is found only under referrals and
  // C nowhere. The unreadable file is left out as well.
  EXPECT_EQ(all, json({{"todos", {{"B (1990-01-01)", 2}, {"Linked", 2}}},
                       {"referrals", {{"A", 1}, {"B (1990-01-01)", 2}, {"Linked", 2}}}}))
      << all.dump();
  // Bad is not in this list because its per-person count is an error, while the call for all
  // persons passes over it.
  for (const char* person : {"A", "B (1990-01-01)", "C", "Linked", "NoFile"}) {
    // The default of 0 stands in for a person the map leaves out.
    EXPECT_EQ(ok("count_open_todos", {{"patientName", person}}), all["todos"].value(person, 0)) << person;
    EXPECT_EQ(ok("count_open_referrals", {{"patientName", person}}), all["referrals"].value(person, 0)) << person;
  }

  auto none = lib::program_commands()
                  .find("count_open_items_all")
                  ->invoke(app_, lib::Payload{json{{"vaultPath", (vault_ / "missing").string()}}});
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.value, json({{"todos", json::object()}, {"referrals", json::object()}}));
}

TEST_F(TodoCommands, ConcurrentAppendsLoseNothing) {
  // Must exist before the threads start, or each append would be refused.
  fs::create_directories(vault_ / "Anna");
  std::vector<std::thread> threads;
  threads.reserve(20);
  for (int i = 0; i < 20; ++i) {
    // The index is captured by value because the loop changes it while the threads run. Odd
    // numbers add a to-do and even ones a referral, ten of each, so both commands compete for the
    // same file.
    threads.emplace_back([this, i] {
      ok(i % 2 ? "append_todo_to_file" : "append_referral_to_todo",
         {{"patientName", "Anna"}, {"text", "item " + std::to_string(i)}, {"bullet", "item " + std::to_string(i)}});
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok("count_open_todos", {{"patientName", "Anna"}}), 10);
  EXPECT_EQ(ok("count_open_referrals", {{"patientName", "Anna"}}), 10);
  const auto text = todo("Anna");
  // The line end is part of the search, so that "item 1" is not found inside "item 10".
  for (int i = 0; i < 20; ++i) EXPECT_NE(text.find("- [ ] item " + std::to_string(i) + "\n"), std::string::npos) << i;
}

// A person removed since the page showed it (by this window or another copy) is not brought
// back by a to-do write: each answers that the folder is gone and creates nothing. A vault
// "person" that is a plain file is no person folder either.
TEST_F(TodoCommands, WritesForARemovedPersonCreateNothing) {
  const std::string report = "## Todo\n- [ ] Call GP\n";
  vault_.write("Plain", "a file");
  for (const char* person : {"Gone (1970-01-01)", "Plain"}) {
    const std::pair<const char*, json> writes[] = {
        {"append_todo_to_file", {{"text", "x"}}},
        {"append_referral_to_todo", {{"bullet", "x"}}},
        {"save_todo_file", {{"content", "- [ ] x\n"}}},
        {"extract_todos_to_file",
         {{"episodeName", "E"}, {"specialty", "S"}, {"reportFilename", "r.md"}, {"content", report}}},
    };
    // The pair is copied because the table is const and the person still has to be added to the
    // arguments.
    for (auto [cmd, args] : writes) {
      args["patientName"] = person;
      EXPECT_EQ(err(cmd, args),
                json({{"type", "FileNotFound"}, {"message", "Patient folder '" + std::string(person) + "' not found"}}))
          << cmd << " " << person;
    }
  }
  // Bulk completion differs from the other writes: a missing folder is passed over and counts as
  // no tick, since one batch may span several persons.
  EXPECT_EQ(ok("bulk_complete_todos",
               {{"items", json::array({{{"patientFolder", "Gone (1970-01-01)"}, {"line", "- [ ] x"}}})}}),
            0);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(vault_.path())) names.push_back(e.path().filename());
  // A directory iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Plain", "_meta"}));  // the vault's lock file is made in "_meta"
}

}  // namespace
}  // namespace mv::todos
