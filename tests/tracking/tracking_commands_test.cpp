/*
 * Exercises the journal commands of one episode through the command table and compares their
 * answers with tracking.json on disk. The fixture fills in person, specialty and episode, so a
 * test names them only to make them wrong. The journal holds dated entries and a medication list
 * with its confirmation date. Beyond the normal results, the tests pin that a refused call leaves
 * the journal as it was, and that an unreadable journal is reported, not replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/command_table.h"
#include "lib/runtime.h"
#include "support/temp_dir.h"

namespace mv::tracking {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class TrackingCommands : public ::testing::Test {
 protected:
  // Only the person's folder is made. Writing for a missing person is refused, while the specialty
  // and episode folders are left for the commands to create.
  void SetUp() override { fs::create_directories(vault_ / "Anna"); }
  // The defaults are set only where the test gave nothing, so a test can pass an empty specialty
  // or another person and have it reach the command.
  lib::Answer call(std::string_view name, json args) {
    args["vaultPath"] = vault_.path().string();
    if (!args.contains("patient")) args["patient"] = "Anna";
    if (!args.contains("specialty")) args["specialty"] = "Occupational Medicine";
    if (!args.contains("episode")) args["episode"] = "Episode_1";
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
  // Expects success, so tests of refused entries build their arguments themselves and go through
  // err.
  json add(const json& extra = json::object()) {
    json args = {{"date", "2024-05-01"}, {"kind", "note"}, {"title", "Title"}};
    args.update(extra);
    return ok("add_tracking_entry", args);
  }
  // Has to follow the defaults that call fills in; a test that passes another episode writes
  // elsewhere.
  fs::path journal() const { return vault_ / "Anna" / "Occupational Medicine" / "Episode_1" / "tracking.json"; }
  static json validation(const std::string& message) { return {{"type", "ValidationError"}, {"message", message}}; }

  lib::App app_{std::make_shared<lib::Runtime>(), nullptr};
  test::TempDir vault_;
};

TEST_F(TrackingCommands, ReadingAMissingJournalCreatesNothing) {
  // A missing journal reads as an empty one with all three keys present, so a caller need not tell
  // the two apart.
  EXPECT_EQ(ok("get_tracking_data", json::object()),
            json({{"entries", json::array()}, {"medications", json::array()}, {"medicationsConfirmedAt", nullptr}}));
  EXPECT_TRUE(fs::is_empty(vault_ / "Anna"));
}

TEST_F(TrackingCommands, AddStoresTheEntry) {
  // Time, kind, title and detail are stored trimmed. An empty reportPath is kept as an empty
  // string here, whereas an update turns a blank one into null.
  auto e = add({{"time", " 09:30 "},
                {"kind", " question "},
                {"title", " Ask "},
                {"detail", "  d  "},
                {"reportPath", ""},
                {"data", {{"b", 1}, {"a", 2}}}});
  EXPECT_TRUE(std::regex_match(e["id"].get<std::string>(), std::regex("trk_[0-9a-f]{8}")));
  EXPECT_EQ(e["time"], "09:30");
  EXPECT_EQ(e["kind"], "question");
  EXPECT_EQ(e["title"], "Ask");
  EXPECT_EQ(e["detail"], "d");
  EXPECT_EQ(e["reportPath"], "");
  EXPECT_EQ(e["attachments"], json::array());
  // A new entry starts with equal timestamps.
  EXPECT_EQ(e["createdAt"], e["updatedAt"]);
  EXPECT_GT(e["createdAt"].get<std::uint64_t>(), 1700000000u);
  auto stored = json::parse(test::read_file(journal()));
  ASSERT_EQ(stored["entries"].size(), 1u);
  // The answer must equal what was stored, so a page can show it without reading the journal
  // again.
  EXPECT_EQ(stored["entries"][0], e);
  EXPECT_EQ(stored["medicationsConfirmedAt"], nullptr);
  // No temporary file may stay beside the journal after a write.
  EXPECT_FALSE(fs::exists(journal().string() + ".tmp"));
  // A blank time counts as no time, and fields that were not given come out as null rather than
  // being left out.
  auto plain = add({{"time", "   "}});
  EXPECT_EQ(plain["time"], nullptr);
  EXPECT_EQ(plain["data"], nullptr);
  EXPECT_EQ(plain["reportPath"], nullptr);
}

TEST_F(TrackingCommands, ValidationMessages) {
  struct Case {
    json args;
    std::string message;
  };
  // The date is quoted with its leading space because it is not trimmed; the time is, so " 24:00"
  // is quoted without it. With both kind and title blank, the kind is reported first. The messages
  // call a specialty a domain and a patient a person.
  const Case cases[] = {
      {{{"date", "2024-13-01"}}, "Date must be YYYY-MM-DD, got: 2024-13-01"},
      {{{"date", "2024-00-10"}}, "Date must be YYYY-MM-DD, got: 2024-00-10"},
      {{{"date", "2024-1-01"}}, "Date must be YYYY-MM-DD, got: 2024-1-01"},
      {{{"date", " 2024-01-01"}}, "Date must be YYYY-MM-DD, got:  2024-01-01"},
      {{{"date", "2024-01-32"}}, "Date must be YYYY-MM-DD, got: 2024-01-32"},
      {{{"time", "9:30"}}, "Time must be HH:MM, got: 9:30"},
      {{{"time", " 24:00"}}, "Time must be HH:MM, got: 24:00"},
      {{{"time", "12:60"}}, "Time must be HH:MM, got: 12:60"},
      {{{"kind", " "}, {"title", " "}}, "Entry kind is required"},
      {{{"title", "\t"}}, "Give this entry a short title"},
      {{{"episode", "a..b"}}, "Episode name contains invalid path characters"},
      {{{"specialty", ""}}, "Domain name cannot be empty"},
      {{{"patient", "."}}, "Person name contains invalid path characters"},
  };
  for (const auto& c : cases) {
    json args = {{"date", "2024-05-01"}, {"kind", "note"}, {"title", "Title"}};
    args.update(c.args);
    EXPECT_EQ(err("add_tracking_entry", args), validation(c.message)) << c.args.dump();
  }
  // A day of 31 passes even in February, while 32 is refused above: the parts are checked by
  // range, not against the calendar.
  EXPECT_EQ(add({{"date", "2024-02-31"}})["date"], "2024-02-31");
  json deep = json::array();
  // Starts from one empty array and wraps it 124 times, which gives 125 nested arrays.
  for (int i = 0; i < 124; ++i) deep = json::array({deep});
  EXPECT_EQ(err("add_tracking_entry", {{"date", "2024-05-01"}, {"kind", "k"}, {"title", "t"}, {"data", deep}}),
            validation("Entry data is nested too deeply"));
  // The one entry is that of 31 February; none of the refused calls left a trace.
  EXPECT_EQ(json::parse(test::read_file(journal()))["entries"].size(), 1u);
}

TEST_F(TrackingCommands, UpdateAppliesOnlyGivenFields) {
  auto e = add({{"reportPath", "r.md"}, {"data", {{"x", 1}}}, {"time", "08:00"}});
  const std::string id = e["id"];
  // A null "data" means that the field was not given, so the old value stays. Attachments are
  // trimmed and the blank ones dropped, leaving two of four.
  auto u = ok("update_tracking_entry",
              {{"entryId", id}, {"attachments", {" a.pdf ", "", "  ", "b.pdf"}}, {"data", nullptr}});
  EXPECT_EQ(u["attachments"], json({"a.pdf", "b.pdf"}));
  EXPECT_EQ(u["data"], json({{"x", 1}}));
  EXPECT_EQ(u["reportPath"], "r.md");
  EXPECT_EQ(u["time"], "08:00");
  // Here blank values are given on purpose: they clear the report path and the time. An empty
  // object does replace the data, unlike null.
  u = ok("update_tracking_entry", {{"entryId", id},
                                   {"reportPath", "  "},
                                   {"time", ""},
                                   {"data", json::object()},
                                   {"detail", "  "},
                                   {"title", " New "},
                                   {"date", "2025-02-31"}});
  EXPECT_EQ(u["reportPath"], nullptr);
  EXPECT_EQ(u["time"], nullptr);
  EXPECT_EQ(u["data"], json::object());
  EXPECT_EQ(u["title"], "New");
  EXPECT_EQ(u["date"], "2025-02-31");
  EXPECT_EQ(u["attachments"], json({"a.pdf", "b.pdf"}));
  EXPECT_EQ(u["kind"], e["kind"]);
  EXPECT_EQ(u["createdAt"], e["createdAt"]);
  // A report path that is not blank keeps its outer spaces, and an empty list removes the
  // attachments.
  u = ok("update_tracking_entry", {{"entryId", id}, {"reportPath", " p "}, {"attachments", json::array()}});
  EXPECT_EQ(u["reportPath"], " p ");
  EXPECT_EQ(u["attachments"], json::array());

  const auto before = test::read_file(journal());
  // The new date is valid but the title is not. The unchanged bytes checked below show that an
  // update is applied as a whole or not at all.
  EXPECT_EQ(err("update_tracking_entry", {{"entryId", id}, {"date", "2024-06-01"}, {"title", "   "}}),
            validation("Give this entry a short title"));
  EXPECT_EQ(err("update_tracking_entry", {{"entryId", id}, {"time", "9:30"}}),
            validation("Time must be HH:MM, got: 9:30"));
  EXPECT_EQ(err("update_tracking_entry", {{"entryId", "TRK_X"}}),
            json({{"type", "FileNotFound"}, {"message", "Tracking entry not found: TRK_X"}}));
  EXPECT_EQ(test::read_file(journal()), before);
}

TEST_F(TrackingCommands, RepeatedIdsAndDeletes) {
  // An output stream does not create folders, so the path has to be there before the journal is
  // written by hand.
  fs::create_directories(journal().parent_path());
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // next command reads it. The entries leave out optional fields, which the reader accepts.
  std::ofstream(journal()) << R"({"entries":[
    {"id":"dup","date":"2024-01-01","kind":"k","title":"first","createdAt":1,"updatedAt":1},
    {"id":"dup","date":"2024-01-01","kind":"k","title":"second","createdAt":1,"updatedAt":1},
    {"id":"other","date":"2024-01-01","kind":"","title":"x","createdAt":1,"updatedAt":1}]})";
  // With a repeated id an update changes the first match only, while the delete further down
  // removes both.
  EXPECT_EQ(ok("update_tracking_entry", {{"entryId", "dup"}, {"title", "changed"}})["title"], "changed");
  auto data = ok("get_tracking_data", json::object());
  EXPECT_EQ(data["entries"][0]["title"], "changed");
  EXPECT_EQ(data["entries"][1]["title"], "second");
  // The stored entry has an empty kind. Changing just its title is refused, so the check covers
  // the whole resulting entry and not only the fields given.
  EXPECT_EQ(err("update_tracking_entry", {{"entryId", "other"}, {"title", "y"}}), validation("Entry kind is required"));
  EXPECT_EQ(ok("delete_tracking_entry", {{"entryId", "dup"}}), nullptr);
  data = ok("get_tracking_data", json::object());
  ASSERT_EQ(data["entries"].size(), 1u);
  EXPECT_EQ(data["entries"][0]["id"], "other");
  EXPECT_EQ(err("delete_tracking_entry", {{"entryId", "dup"}}),
            json({{"type", "FileNotFound"}, {"message", "Tracking entry not found: dup"}}));
  EXPECT_EQ(ok("delete_tracking_entry", {{"entryId", "other"}}), nullptr);
  // The journal stays after its last entry is gone, with an empty list.
  EXPECT_EQ(json::parse(test::read_file(journal()))["entries"], json::array());
}

TEST_F(TrackingCommands, MedicationList) {
  // Three items go in and two come out: an empty id is replaced by a generated one, and a blank
  // name drops the item even though it has an id.
  auto f = ok("set_medication_list", {{"medications",
                                       {{{"id", ""}, {"name", " Ibuprofen "}, {"dose", " 400 mg "}},
                                        {{"id", "med_keep"}, {"name", "  "}},
                                        {{"id", "med_kept"}, {"name", "Omeprazol"}, {"extra", true}}}},
                                      {"confirmedAt", "2024-05-01"}});
  ASSERT_EQ(f["medications"].size(), 2u);
  EXPECT_TRUE(std::regex_match(f["medications"][0]["id"].get<std::string>(), std::regex("med_[0-9a-f]{8}")));
  EXPECT_EQ(f["medications"][0]["name"], "Ibuprofen");
  // Only the name is trimmed; the dose keeps its spaces.
  EXPECT_EQ(f["medications"][0]["dose"], " 400 mg ");
  // The unknown key "extra" is not kept, and missing fields are filled with empty strings.
  EXPECT_EQ(f["medications"][1],
            json({{"id", "med_kept"}, {"name", "Omeprazol"}, {"dose", ""}, {"purpose", ""}, {"note", ""}}));
  EXPECT_EQ(f["medicationsConfirmedAt"], "2024-05-01");
  EXPECT_EQ(f["entries"], json::array());
  // The command answers with the complete journal, so the parsed file must equal the answer.
  EXPECT_EQ(json::parse(test::read_file(journal())), f);

  // Both id and name must be present and the id must be a string; an empty id, as above, is the
  // way to ask for a new one.
  for (const json& bad :
       {json::array({{{"name", "x"}}}), json::array({{{"id", "x"}}}), json::array({{{"id", 1}, {"name", "x"}}})}) {
    auto a = call("set_medication_list", {{"medications", bad}, {"confirmedAt", "2024-05-01"}});
    EXPECT_FALSE(a.ok);
    EXPECT_TRUE(a.value.is_string()) << a.value.dump();  // refused before the command runs
  }
}

TEST_F(TrackingCommands, UnreadableJournalIsNeverOverwritten) {
  fs::create_directories(journal().parent_path());
  // The JSON breaks off inside the list, so the journal exists but cannot be parsed.
  std::ofstream(journal()) << "{\"entries\": [";
  const std::string before = test::read_file(journal());
  // Update and delete name an id that cannot be found, yet must report the parse error: "not
  // found" would claim that the journal had been searched.
  const std::pair<const char*, json> calls[] = {
      {"get_tracking_data", json::object()},
      {"add_tracking_entry", {{"date", "2024-05-01"}, {"kind", "k"}, {"title", "t"}}},
      {"update_tracking_entry", {{"entryId", "x"}}},
      {"delete_tracking_entry", {{"entryId", "x"}}},
      {"set_medication_list", {{"medications", json::array()}, {"confirmedAt", "2024-05-01"}}},
  };
  for (const auto& [name, args] : calls) EXPECT_EQ(err(name, args)["type"], "ParseError") << name;
  // The confirmation date is checked before the journal is read.
  EXPECT_EQ(err("set_medication_list", {{"medications", json::array()}, {"confirmedAt", "2024-1-5"}}),
            validation("Date must be YYYY-MM-DD, got: 2024-1-5"));
  // Checked after the failed calls, four of which would otherwise have written to the journal.
  EXPECT_EQ(test::read_file(journal()), before);
}

TEST_F(TrackingCommands, ConcurrentAddsLoseNoEntry) {
  // The episode folder does not exist yet, so the threads compete over creating it as well as over
  // the journal. Two adds working from the same old state would lose an entry.
  std::vector<std::thread> threads;
  threads.reserve(20);
  for (int i = 0; i < 20; ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([this, i] { add({{"title", "entry " + std::to_string(i)}}); });
  }
  // All threads must be done before the journal is counted.
  for (auto& t : threads) t.join();
  auto data = ok("get_tracking_data", json::object());
  EXPECT_EQ(data["entries"].size(), 20u);
}

// A person removed since the page showed it is not brought back by a journal entry.
TEST_F(TrackingCommands, AnEntryForARemovedPersonCreatesNothing) {
  const json gone = {{"type", "FileNotFound"}, {"message", "Patient folder 'Gone' not found"}};
  // Passing a patient keeps the helper from filling in Anna, whose folder exists.
  EXPECT_EQ(err("add_tracking_entry", {{"patient", "Gone"}, {"date", "2024-05-01"}, {"kind", "note"}, {"title", "T"}}),
            gone);
  EXPECT_EQ(err("set_medication_list", {{"patient", "Gone"},
                                        {"medications", json::array({{{"id", ""}, {"name", "X"}}})},
                                        {"confirmedAt", "2024-05-01"}}),
            gone);
  // Creating the missing folders of an episode must not go so far as to create the person.
  EXPECT_FALSE(fs::exists(vault_ / "Gone"));
}

}  // namespace
}  // namespace mv::tracking
