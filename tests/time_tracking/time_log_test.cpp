/*
 * Drives the time-entry commands end to end: a command is looked up by name in the program's
 * command table, invoked with JSON arguments, and judged by its answer and by the bytes of
 * _meta/time_tracking.json. The calls inside a test share one vault, so later expectations rest on
 * the log that earlier calls left behind. One block skips the commands and hands text straight to
 * parse_time_log to pin what the reader refuses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command_table.h"
#include "lib/runtime.h"
#include "modules/time_tracking/time_log.h"
#include "support/temp_dir.h"

namespace mv::time_tracking {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// GoogleTest builds a new fixture object for each test, so a log written by one test is never seen
// by another.
class TimeLog : public ::testing::Test {
 protected:
  // The arguments are taken by value, so adding vaultPath leaves the caller's object alone. The
  // name must be in the command table, because the result of find is used at once.
  lib::Answer call(std::string_view name, json args) {
    args["vaultPath"] = vault_.path().string();
    return lib::program_commands().find(name)->invoke(app_, lib::Payload{std::move(args)});
  }
  json ok(std::string_view name, json args) {
    auto a = call(name, std::move(args));
    EXPECT_TRUE(a.ok) << name << ": " << a.value.dump();
    return a.value;
  }
  json err(std::string_view name, json args) {
    auto a = call(name, std::move(args));
    EXPECT_FALSE(a.ok) << name << ": " << a.value.dump();
    return a.value;
  }
  // Lays the given fields over a valid private entry, so a test names only what it changes. The
  // answer is returned unchecked, which lets the same helper serve accepted and refused entries:
  // add({{"minutes", 0}}) returns the error object.
  json add(const json& extra) {
    json args = {{"date", "2024-05-01"}, {"minutes", 30}, {"scope", "private"}};
    args.update(extra);
    return call("add_time_entry", args).value;
  }
  fs::path log() const { return vault_ / "_meta" / "time_tracking.json"; }
  static json validation(const std::string& message) { return {{"type", "ValidationError"}, {"message", message}}; }

  lib::App app_{std::make_shared<lib::Runtime>(), nullptr};
  test::TempDir vault_;
};

TEST_F(TimeLog, ListingWithoutALogCreatesNothing) {
  EXPECT_EQ(ok("get_time_entries", json::object()), json::array());
  EXPECT_TRUE(fs::is_empty(vault_.path()));
  // With no log on disk, a delete reports the unknown id rather than a failed read.
  EXPECT_EQ(err("delete_time_entry", {{"entryId", "time_x"}}),
            json({{"type", "FileNotFound"}, {"message", "Time entry not found: time_x"}}));
  // An object without "entries" is read as an empty log, not as a broken one.
  vault_.write("_meta/time_tracking.json", "{}");
  EXPECT_EQ(ok("get_time_entries", json::object()), json::array());
}

TEST_F(TimeLog, ChecksInOrder) {
  // The second case is wrong in both minutes and date but reports the minutes, which fixes the
  // order of the checks. An unknown scope is quoted in lower case, also outside ASCII (C3 89
  // becomes C3 A9), and keeps its leading space. A company name of blanks counts as none.
  const std::pair<json, std::string> cases[] = {
      {{{"minutes", 0}}, "Minutes must be between 1 and 1440, got 0"},
      {{{"minutes", 1441}, {"date", "bad"}}, "Minutes must be between 1 and 1440, got 1441"},
      {{{"date", "2024-2-01"}}, "Date must be YYYY-MM-DD, got: 2024-2-01"},
      {{{"date", "2025/01/05"}}, "Date must be YYYY-MM-DD, got: 2025/01/05"},
      {{{"date", " 2025-01-05"}}, "Date must be YYYY-MM-DD, got:  2025-01-05"},
      {{{"scope", " company"}}, "Unknown time scope:  company"},
      {{{"scope", "Work"}}, "Unknown time scope: work"},
      {{{"scope", "\xc3\x89QUIPE"}}, "Unknown time scope: \xc3\xa9quipe"},
      {{{"scope", "company"}, {"companyName", "   "}}, "Choose a company for company time"},
      {{{"scope", "company"}, {"personName", "P"}}, "Choose a company for company time"},
      {{{"scope", "person"}, {"companyName", "C"}}, "Choose a person for person time"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(add(args), validation(message)) << args.dump();
  // Refusal has to come before anything is written, so not even the folder for the log may appear.
  EXPECT_FALSE(fs::exists(vault_ / "_meta"));
  EXPECT_FALSE(call("add_time_entry", {{"date", "2024-05-01"}, {"minutes", -1}, {"scope", "private"}}).ok);
  EXPECT_FALSE(call("add_time_entry", {{"date", "2024-05-01"}, {"minutes", 1.5}, {"scope", "private"}}).ok);
}

TEST_F(TimeLog, AddStoresNamesByScopeAndKeepsOrder) {
  // Uses the largest allowed number of minutes and a 30 February: the date is checked for its
  // form, not against the calendar. The scope is matched without regard to case and stored in
  // lower case.
  auto c = add({{"scope", "COMPANY"},
                {"companyName", " Acme "},
                {"personName", "P"},
                {"note", "  met  "},
                {"minutes", 1440},
                {"date", "2024-02-30"}});
  EXPECT_TRUE(std::regex_match(c["id"].get<std::string>(), std::regex("time_[0-9a-f]{8}")));
  EXPECT_EQ(c["scope"], "company");
  // Names keep their outer spaces while the note is trimmed. The person name is dropped because
  // the scope is company.
  EXPECT_EQ(c["companyName"], " Acme ");
  EXPECT_EQ(c["personName"], nullptr);
  EXPECT_EQ(c["note"], "met");
  EXPECT_EQ(c["minutes"], 1440);
  auto p = add({{"scope", "Person"}, {"companyName", "C"}, {"personName", "Anna"}});
  EXPECT_EQ(p["companyName"], nullptr);
  EXPECT_EQ(p["personName"], "Anna");
  EXPECT_EQ(p["note"], "");
  // The default scope is private, which drops both names.
  auto priv = add({{"companyName", "C"}, {"personName", "P"}});
  EXPECT_EQ(priv["companyName"], nullptr);
  EXPECT_EQ(priv["personName"], nullptr);

  auto list = ok("get_time_entries", json::object());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], c);
  EXPECT_EQ(list[2], priv);
  // Compares raw text because parsing would hide the order of the keys and the two-space indent,
  // which are part of what is pinned here.
  const std::string text = test::read_file(log());
  EXPECT_TRUE(text.starts_with("{\n  \"entries\": [\n    {\n      \"id\": \"" + c["id"].get<std::string>() +
                               "\",\n      \"date\": \"2024-02-30\",\n      \"minutes\": 1440,\n      \"scope\": "
                               "\"company\",\n      \"companyName\": \" Acme \",\n      \"personName\": null,\n"
                               "      \"note\": \"met\",\n      \"createdAt\": "))
      << text;
  EXPECT_TRUE(text.ends_with("\n  ]\n}"));

  // Ids are matched exactly: one leading space makes the id unknown.
  EXPECT_EQ(err("delete_time_entry", {{"entryId", " " + p["id"].get<std::string>()}})["type"], "FileNotFound");
  EXPECT_EQ(ok("delete_time_entry", {{"entryId", p["id"]}}), nullptr);
  EXPECT_EQ(ok("get_time_entries", json::object()).size(), 2u);
  ok("delete_time_entry", {{"entryId", c["id"]}});
  ok("delete_time_entry", {{"entryId", priv["id"]}});
  // Deleting the last entry keeps the file, with an empty list in it.
  EXPECT_EQ(test::read_file(log()), "{\n  \"entries\": []\n}");
}

TEST_F(TimeLog, RepeatedIdsAreAllDeletedAndBadLogsAreKept) {
  // The two entries share an id, lack a note, and one has an unknown key "x". The reader accepts
  // all that and fills the note with an empty string.
  vault_.write(
      "_meta/time_tracking.json",
      R"({"entries":[{"id":"time_1","date":"2024-01-01","minutes":5,"scope":"private","createdAt":1},)"
      R"({"id":"time_1","date":"2024-01-01","minutes":5,"scope":"person","personName":"A","createdAt":1,"x":1}]})");
  EXPECT_EQ(ok("get_time_entries", json::object())[1]["note"], "");
  // A single delete removes both entries with this id.
  ok("delete_time_entry", {{"entryId", "time_1"}});
  EXPECT_EQ(ok("get_time_entries", json::object()), json::array());

  // A stored scope must be spelled in lower case, although the add command accepts "Person".
  // Listing, adding and deleting then all fail, and the bytes stay as they were.
  const std::string bad = R"({"entries":[{"id":"t","date":"2024-01-01","minutes":5,"scope":"Private","createdAt":1}]})";
  vault_.write("_meta/time_tracking.json", bad);
  auto e = err("get_time_entries", json::object());
  EXPECT_EQ(e["type"], "ParseError");
  EXPECT_TRUE(e["message"].get<std::string>().starts_with(
      "unknown variant `Private`, expected one of `private`, `company`, `person`"))
      << e.dump();
  EXPECT_EQ(add(json::object())["type"], "ParseError");
  EXPECT_EQ(err("delete_time_entry", {{"entryId", "t"}})["type"], "ParseError");
  EXPECT_EQ(test::read_file(log()), bad);

  // In turn: minutes of 2^32, one more than 32 unsigned bits hold; no minutes; a note that is
  // null, where a missing one is fine; and an id given twice in one object.
  for (const char* text :
       {R"({"entries":[{"id":"t","date":"d","minutes":4294967296,"scope":"private","createdAt":1}]})",
        R"({"entries":[{"id":"t","date":"d","scope":"private","createdAt":1}]})",
        R"({"entries":[{"id":"t","date":"d","minutes":1,"scope":"private","note":null,"createdAt":1}]})",
        R"({"entries":[{"id":"t","id":"u","date":"d","minutes":1,"scope":"private","createdAt":1}]})"}) {
    EXPECT_FALSE(parse_time_log(text)) << text;
  }
}

TEST_F(TimeLog, ConcurrentAddsLoseNoEntry) {
  // Twenty threads add to the same log, which does not exist yet. If two of them read the same old
  // state, one entry would be overwritten and the final count would fall below 20.
  std::vector<std::thread> threads;
  threads.reserve(20);
  for (int i = 0; i < 20; ++i) threads.emplace_back([this] { add(json::object()); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok("get_time_entries", json::object()).size(), 20u);
}

}  // namespace
}  // namespace mv::time_tracking
