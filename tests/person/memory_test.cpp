// A person's memory and the pending memory proposal.

#include <gtest/gtest.h>

#include <filesystem>

#include "modules/person/memory.h"
#include "support/command_call.h"
#include "support/temp_dir.h"

namespace mv::person {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::call;

json minimal() {
  return {{"status", "synthesizing"},
          {"source_specialty", "Lab"},
          {"source_episode", "E"},
          {"source_report", "r.md"},
          {"report_date", "2025-03-07"}};
}

TEST(MemoryProposal, Forms) {
  auto p = core::from_json_text<MemoryProposal>(minimal().dump());
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(core::dump_pretty(memory_proposal_to_json(*p)),
            "{\n  \"status\": \"synthesizing\",\n  \"source_specialty\": \"Lab\",\n  \"source_episode\": \"E\",\n"
            "  \"source_report\": \"r.md\",\n  \"report_date\": \"2025-03-07\",\n  \"company_name\": \"\",\n"
            "  \"proposed\": \"\",\n  \"error\": null,\n  \"updated_at\": 0.0\n}");
  json full = minimal();
  full["updated_at"] = 1741352710000;
  full["module"] = "core";
  full["prompt_hash"] = nullptr;
  full["proposed"] = "Café\nline";
  full["unknown"] = json::array({json::object({{"deep", 1}})});
  auto q = core::from_json_value<MemoryProposal>(full);
  ASSERT_TRUE(q) << q.error();
  EXPECT_EQ(
      memory_proposal_to_json(*q).dump(),
      R"({"status":"synthesizing","source_specialty":"Lab","source_episode":"E","source_report":"r.md",)"
      R"("report_date":"2025-03-07","company_name":"","proposed":"Café\nline","error":null,"updated_at":1741352710000.0,"module":"core"})");

  struct Case {
    std::string text;
    std::string starts;
  };
  const Case cases[] = {
      {R"({"status":"a","status":"b","source_specialty":"","source_episode":"","source_report":"","report_date":""})",
       "duplicate field `status`"},
      {R"({"source_specialty":"","source_episode":"","source_report":""})", "missing field `status`"},
      {R"({"Status":"a","source_specialty":"","source_episode":"","source_report":"","report_date":""})",
       "missing field `status`"},
      {R"(["a","b","c","d"])", "invalid length 4, expected struct MemoryProposal with 12 elements"},
      {R"("x")", "invalid type: string \"x\", expected struct MemoryProposal"},
  };
  for (const auto& c : cases) {
    auto r = core::from_json_text<MemoryProposal>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_TRUE(r.error().starts_with(c.starts)) << c.text << " → " << r.error();
  }
  json bad = minimal();
  bad["company_name"] = nullptr;
  EXPECT_EQ(core::from_json_value<MemoryProposal>(bad).error(), "invalid type: null, expected a string");
  bad = minimal();
  bad["updated_at"] = "1";
  EXPECT_EQ(core::from_json_value<MemoryProposal>(bad).error(), "invalid type: string \"1\", expected f64");
  auto five = core::from_json_text<MemoryProposal>(R"(["a","b","c","d","e"])");
  ASSERT_TRUE(five) << five.error();
  EXPECT_EQ(five->report_date, "e");
}

TEST(MemoryCommands, StoredTimeStampAsFloat) {
  test::TempDir t;
  const std::string vp = t.path().string();
  fs::create_directories(t / "Sam");
  // The page's clock in milliseconds is stored as a float: a whole number with ".0" after its
  // digits, the default 0 as 0.0; a fraction stays as it is.
  const std::pair<json, std::string> stamps[] = {{1797402539688, "\"updated_at\": 1797402539688.0\n"},
                                                 {1797402539688.0, "\"updated_at\": 1797402539688.0\n"},
                                                 {0, "\"updated_at\": 0.0\n"},
                                                 {12.5, "\"updated_at\": 12.5\n"}};
  for (const auto& [stamp, line] : stamps) {
    json proposal = minimal();
    proposal["updated_at"] = stamp;
    ASSERT_TRUE(call("save_memory_proposal", {{"patientName", "Sam"}, {"proposal", proposal}, {"vaultPath", vp}}).ok);
    const std::string text = test::read_file(t / "Sam/_memory_pending.json");
    EXPECT_NE(text.find(line), std::string::npos) << text;
    auto back = call("get_memory_proposal", {{"patientName", "Sam"}, {"vaultPath", vp}});
    EXPECT_EQ(back.value["updated_at"].get<double>(), stamp.get<double>());
  }
  json absent = minimal();
  ASSERT_TRUE(call("save_memory_proposal", {{"patientName", "Sam"}, {"proposal", absent}, {"vaultPath", vp}}).ok);
  EXPECT_NE(test::read_file(t / "Sam/_memory_pending.json").find("\"updated_at\": 0.0\n}"), std::string::npos);

  // Files already on disk hold either form; both are read, and the next save writes the float.
  const std::pair<const char*, const char*> on_disk[] = {{"Ann", "1797402539688"}, {"Bo", "1797402539688.0"}};
  for (const auto& [who, digits] : on_disk) {
    t.write(std::string(who) + "/_memory_pending.json",
            "{\"status\":\"ready\",\"source_specialty\":\"Lab\",\"source_episode\":\"E\",\"source_report\":\"r.md\","
            "\"report_date\":\"2025-03-07\",\"updated_at\":" +
                std::string(digits) + "}");
    auto back = call("get_memory_proposal", {{"patientName", who}, {"vaultPath", vp}});
    ASSERT_TRUE(back.ok) << who;
    EXPECT_EQ(back.value["updated_at"].get<double>(), 1797402539688.0) << who;
    ASSERT_TRUE(call("save_memory_proposal", {{"patientName", who}, {"proposal", back.value}, {"vaultPath", vp}}).ok);
    EXPECT_NE(test::read_file(t / (std::string(who) + "/_memory_pending.json")).find("1797402539688.0\n"),
              std::string::npos)
        << who;
  }
  auto list = call("list_memory_proposals", {{"vaultPath", vp}});
  ASSERT_TRUE(list.ok);
  EXPECT_EQ(list.value.size(), 3u);
}

TEST(MemoryCommands, MemoryDocument) {
  test::TempDir t;
  const std::string vp = t.path().string();
  EXPECT_TRUE(call("get_patient_memory", {{"patientName", "P (1)"}, {"vaultPath", vp}}).value.is_null());
  // A person removed since the page showed it is not brought back by its memory.
  for (const char* cmd : {"save_patient_memory", "save_memory_proposal"}) {
    auto gone = call(cmd, {{"patientName", "P (1)"}, {"content", "x"}, {"proposal", minimal()}, {"vaultPath", vp}});
    EXPECT_EQ(gone.type(), "FileNotFound") << cmd;
    EXPECT_EQ(gone.message(), "Patient folder 'P (1)' not found") << cmd;
  }
  EXPECT_FALSE(fs::exists(t / "P (1)"));
  fs::create_directories(t / "P (1)");
  ASSERT_TRUE(call("save_patient_memory", {{"patientName", "P (1)"}, {"content", "a\r\nb  "}, {"vaultPath", vp}}).ok);
  EXPECT_EQ(call("get_patient_memory", {{"patientName", "P (1)"}, {"vaultPath", vp}}).value, "a\r\nb  ");
  ASSERT_TRUE(call("save_patient_memory", {{"patientName", "P (1)"}, {"content", ""}, {"vaultPath", vp}}).ok);
  EXPECT_EQ(call("get_patient_memory", {{"patientName", "P (1)"}, {"vaultPath", vp}}).value, "");
  EXPECT_EQ(fs::file_size(t / "P (1)/_memory.md"), 0u);
  t.write("Q/_memory.md", "\xff");
  EXPECT_EQ(call("get_patient_memory", {{"patientName", "Q"}, {"vaultPath", vp}}).type(), "FileReadError");
  EXPECT_EQ(call("save_patient_memory", {{"patientName", ""}, {"content", "x"}, {"vaultPath", "../x"}}).message(),
            "Patient name cannot be empty");
  EXPECT_EQ(call("get_patient_memory", {{"patientName", "a..b"}, {"vaultPath", vp}}).message(),
            "Patient name contains invalid path characters");
}

TEST(MemoryCommands, ProposalsAndEvents) {
  test::TempDir t;
  const std::string vp = (t / "vault").string();
  fs::create_directories(t / "vault" / "Sam (1980-01-02)");
  test::events().take();
  auto r =
      call("save_memory_proposal", {{"patientName", "Sam (1980-01-02)"}, {"proposal", minimal()}, {"vaultPath", vp}});
  ASSERT_TRUE(r.ok) << r.value;
  auto events = test::events().take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "memory-proposal-updated");
  EXPECT_EQ(events[0].second, "Sam (1980-01-02)");
  EXPECT_FALSE(test::read_file(t / "vault/Sam (1980-01-02)/_memory_pending.json").ends_with("\n"));

  auto got = call("get_memory_proposal", {{"patientName", "Sam (1980-01-02)"}, {"vaultPath", vp}});
  EXPECT_EQ(got.value["status"], "synthesizing");
  EXPECT_TRUE(got.value["error"].is_null());

  json second = minimal();
  second["status"] = "ready";
  ASSERT_TRUE(
      call("save_memory_proposal", {{"patientName", "Sam (1980-01-02)"}, {"proposal", second}, {"vaultPath", vp}}).ok);
  EXPECT_EQ(call("get_memory_proposal", {{"patientName", "Sam (1980-01-02)"}, {"vaultPath", vp}}).value["status"],
            "ready");

  auto refused =
      call("save_memory_proposal", {{"patientName", "X"}, {"proposal", {{"status", "x"}}}, {"vaultPath", vp}});
  EXPECT_EQ(refused.message(),
            "invalid args `proposal` for command `save_memory_proposal`: missing field `source_specialty`");

  // Files that do not read as a proposal give null; bytes that are not UTF-8 an error.
  for (const std::string& text :
       {std::string(""), std::string("not json"), "\xEF\xBB\xBF" + minimal().dump(), minimal().dump() + " x"}) {
    t.write("vault/B/_memory_pending.json", text);
    EXPECT_TRUE(call("get_memory_proposal", {{"patientName", "B"}, {"vaultPath", vp}}).value.is_null()) << text;
  }
  t.write("vault/B/_memory_pending.json", minimal().dump() + " \n\t");
  EXPECT_FALSE(call("get_memory_proposal", {{"patientName", "B"}, {"vaultPath", vp}}).value.is_null());
  t.write("vault/C/_memory_pending.json", "\xff");
  EXPECT_EQ(call("get_memory_proposal", {{"patientName", "C"}, {"vaultPath", vp}}).type(), "FileReadError");

  t.write("vault/_meta/_memory_pending.json", minimal().dump());
  t.write("vault/.dot/_memory_pending.json", minimal().dump());
  fs::create_symlink(t / "vault/B", t / "vault/Link");
  auto list = call("list_memory_proposals", {{"vaultPath", vp}});
  ASSERT_TRUE(list.ok) << list.value;
  std::vector<std::string> patients;
  for (const auto& item : list.value) patients.push_back(item["patient"]);
  EXPECT_EQ(patients, (std::vector<std::string>{"B", "Sam (1980-01-02)"}));
  EXPECT_EQ(call("list_memory_proposals", {{"vaultPath", (t / "none").string()}}).value, json::array());

  test::events().take();
  ASSERT_TRUE(call("delete_memory_proposal", {{"patientName", "Sam (1980-01-02)"}, {"vaultPath", vp}}).ok);
  ASSERT_TRUE(call("delete_memory_proposal", {{"patientName", "Nobody"}, {"vaultPath", vp}}).ok);
  EXPECT_EQ(test::events().take().size(), 2u);
  EXPECT_TRUE(call("get_memory_proposal", {{"patientName", "Sam (1980-01-02)"}, {"vaultPath", vp}}).value.is_null());
}

}  // namespace
}  // namespace mv::person
