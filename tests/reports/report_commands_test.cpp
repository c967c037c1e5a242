/*
 * Runs the report commands by name with JSON arguments, as a caller outside the program would, and
 * checks the reply, the files left in the vault and the events sent. The fixture gives each test
 * its own temporary vault and adds its path to the arguments, while tests that need another root
 * use the plain call. Events gather in one shared recorder and reading them empties it, so each
 * check covers what happened since the last one. Within a test the steps build on each other: a
 * file saved by one command is renamed, listed or deleted by the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "modules/reports/report_frontmatter.h"
#include "support/command_call.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::test::call;
using nlohmann::json;

namespace {

// Holds one vault per test and the short forms for calling commands in it. Use run when the error
// matters and ok when the command has to succeed.
class ReportCommands : public ::testing::Test {
 protected:
  // The event recorder outlives a single test, so what an earlier test left is thrown away first.
  // Without that, the checks for no events or exactly one would depend on the order of the tests.
  void SetUp() override {
    mv::test::events().take();
    fs::create_directories(vault_ / "Anna");
  }
  // Sets "vaultPath" over whatever value the arguments held. A test that wants a different root
  // must therefore go round this helper and use call directly.
  json args(json a) {
    a["vaultPath"] = vault_.path().string();
    return a;
  }
  mv::test::Called run(const std::string& name, json a) { return call(name, args(std::move(a))); }
  // A failed command is reported with its name and reply but does not stop the test: the caller
  // still gets the value, which may then not have the shape it expects.
  json ok(const std::string& name, json a) {
    auto r = run(name, std::move(a));
    EXPECT_TRUE(r.ok) << name << ": " << r.value.dump();
    return r.value;
  }
  // Taking the events also clears them. A second call straight after the first returns an empty
  // list, so keep the result when more than one check needs it.
  std::vector<std::pair<std::string, json>> events() { return mv::test::events().take(); }
  // The folder under the specialty that commands use when none is given and the vault has no
  // specialties file of its own.
  fs::path reports(const std::string& episode = "E1") {
    return vault_ / ("Anna/Occupational Medicine/" + episode + "/Reports");
  }
  mv::test::TempDir vault_;
};

// The event payload without its file name. Tests copy it and add "filename" before comparing,
// because the comparison is of the whole object.
const json kPayload = {{"patient", "Anna"}, {"specialty", "Occupational Medicine"}, {"episode", "E1"}};

}  // namespace

TEST_F(ReportCommands, RoadOfOneReport) {
  // Saving into an empty vault creates the folder chain and a released report.
  json saved = ok("save_report", {{"title", "Spreekuur"},
                                  {"content", "Body text\n"},
                                  {"reportType", "consultation"},
                                  {"patientName", "Anna"},
                                  {"episodeName", "E1"},
                                  {"reportDate", "2024-03-01"},
                                  {"authorName", "  "},
                                  {"module", "consult"},
                                  {"promptHash", "abc"},
                                  {"modelProfile", "balanced"}});
  ASSERT_TRUE(saved.is_string());
  std::string name = saved.get<std::string>();
  // The day comes from reportDate with its dashes removed, 2024-03-01 giving 20240301. The four
  // digits after it are a time the test cannot know, so the pattern accepts any.
  EXPECT_TRUE(std::regex_match(name, std::regex("20240301[0-9]{4} Consultation\\.md"))) << name;
  std::string text = mv::test::read_file(reports() / name);
  std::smatch m;
  // The whole file is matched, so the order of the keys and the blank line after the front matter
  // count too. The author name was two spaces and must leave no line behind.
  ASSERT_TRUE(
      std::regex_match(text, m,
                       std::regex("---\nid: report_([0-9]+)\ntype: consultation\ntitle: Spreekuur\npatient: Anna\n"
                                  "specialty: Occupational Medicine\nepisode: E1\ncreated_at: ([0-9]+)\n"
                                  "updated_at: ([0-9]+)\ndate_formatted: 2024-03-01 [0-9]{2}:[0-9]{2}\n"
                                  "module: consult\nprompt_hash: abc\nmodel_profile: balanced\n---\n\nBody text\n")))
      << text;
  // The number in the id, the creation time and the update time of a new report are one and the
  // same value, captured here as the three groups.
  EXPECT_EQ(m[1], m[2]);
  EXPECT_EQ(m[2], m[3]);
  EXPECT_TRUE(events().empty());

  const json where = {{"patient", "Anna"}, {"episode", "E1"}};
  json a = where;
  a["filename"] = name;
  // Content comes back without the front matter and without the newline that ended the saved body.
  EXPECT_EQ(ok("get_report_content", a), "Body text");

  json u = a;
  u["content"] = "Edited";
  EXPECT_TRUE(ok("update_report_content", u).is_null());
  EXPECT_EQ(ok("get_report_content", a), "Edited");
  // Neither saving nor editing sends an event. Releasing and deleting do, as the steps below show.
  EXPECT_TRUE(events().empty());

  EXPECT_TRUE(ok("release_report", a).is_null());
  json payload = kPayload;
  payload["filename"] = name;
  auto ev = events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].first, "report-generation-updated");
  EXPECT_EQ(ev[0].second, payload);

  // A job file belongs to its report by name: a dot, the name without its three characters ".md",
  // then ".job.json". For "Renamed.md" that is ".Renamed.job.json", and renaming or deleting the
  // report has to take it along.
  fs::path job = reports() / ("." + name.substr(0, name.size() - 3) + ".job.json");
  std::ofstream(job) << "{}";
  json r = where;
  r["oldFilename"] = name;
  r["newFilename"] = "Renamed.md";
  EXPECT_TRUE(ok("rename_vault_file", r).is_null());
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(fs::exists(reports() / "Renamed.md"));
  EXPECT_TRUE(fs::exists(reports() / ".Renamed.job.json"));
  // The same rename again finds no old file. The error message is the bare old file name, not a
  // sentence.
  auto again = run("rename_vault_file", r);
  EXPECT_EQ(again.type(), "ReportNotFound");
  EXPECT_EQ(again.message(), name);

  json d = where;
  d["filename"] = "Renamed.md";
  EXPECT_TRUE(ok("delete_vault_file", d).is_null());
  // The earlier rename left no event, so the single one here comes from the deletion and carries
  // the new name.
  ev = events();
  ASSERT_EQ(ev.size(), 1u);
  payload["filename"] = "Renamed.md";
  EXPECT_EQ(ev[0].second, payload);
  EXPECT_FALSE(fs::exists(reports() / "Renamed.md"));
  EXPECT_FALSE(fs::exists(reports() / ".Renamed.job.json"));
}

// Each case pins both the error type and its exact text, and several pin the order of the tests.
// With the file name "a/b" and an empty specialty, the file name is the one reported. A closing
// date "2024/06/30" is refused as part of the new episode name before the missing metadata is
// noticed. An old patient name of "" and one of blanks get different texts.
TEST_F(ReportCommands, ErrorTexts) {
  struct Case {
    const char* command;
    json args;
    const char* type;
    const char* message;
  } cases[] = {
      {"get_report_content",
       {{"patient", ""}, {"episode", "E"}, {"filename", "a.md"}},
       "ValidationError",
       "Patient name cannot be empty"},
      {"get_report_content",
       {{"patient", "A"}, {"episode", "E..2"}, {"filename", "a.md"}},
       "ValidationError",
       "Episode name contains invalid path characters"},
      {"get_report_content",
       {{"patient", "A"}, {"episode", "E"}, {"filename", "a/b"}, {"specialty", ""}},
       "ValidationError",
       "Filename contains invalid path characters"},
      {"get_report_content",
       {{"patient", "A"}, {"episode", "E"}, {"filename", "a.md"}, {"specialty", ""}},
       "ValidationError",
       "Specialty name cannot be empty"},
      {"get_report_content", {{"patient", "A"}, {"episode", "E"}, {"filename", "a.md"}}, "ReportNotFound", "a.md"},
      // Changes to what a person removed meanwhile had bring nobody back.
      {"update_report_content",
       {{"patient", "A"}, {"episode", "E"}, {"filename", "a.md"}, {"content", "x"}},
       "FileNotFound",
       "Patient folder 'A' not found"},
      {"update_report_content",
       {{"patient", "Anna"}, {"episode", "E"}, {"filename", "a.md"}, {"content", "x"}},
       "ReportNotFound",
       "a.md"},
      {"add_episode_reference",
       {{"patient", "A"}, {"episode", "E"}, {"refSpecialty", "S"}, {"refEpisode", "F"}},
       "FileNotFound",
       "Episode metadata not found"},
      {"link_episode_to_case",
       {{"patient", "A"}, {"episode", "E"}, {"specialty", "S"}, {"caseId", "case_1"}},
       "FileNotFound",
       "Patient folder 'A' not found"},
      {"rename_vault_file",
       {{"patient", "A"}, {"episode", "E"}, {"oldFilename", "a.md"}, {"newFilename", "."}},
       "ValidationError",
       "New filename contains invalid path characters"},
      {"delete_patient", {{"patient", "."}}, "ValidationError", "Patient name contains invalid path characters"},
      {"delete_patient", {{"patient", "Nobody"}}, "FileNotFound", "Patient folder 'Nobody' not found"},
      {"delete_episode",
       {{"patient", "A"}, {"episode", "."}},
       "ValidationError",
       "Episode name contains invalid path characters"},
      {"rename_patient", {{"oldName", "   "}, {"newName", "B"}}, "ValidationError", "Patient name cannot be empty"},
      {"rename_patient", {{"oldName", ""}, {"newName", "B"}}, "ValidationError", "Old patient name cannot be empty"},
      {"reopen_episode",
       {{"patient", "A"}, {"episode", "NoUnderscore"}},
       "ValidationError",
       "Invalid episode name format"},
      {"close_episode",
       {{"patient", "A"}, {"episode", "E"}, {"closedDate", "2024/06/30"}},
       "ValidationError",
       "New episode name contains invalid path characters"},
      {"close_episode",
       {{"patient", "A"}, {"episode", "E"}, {"closedDate", "2024-06-30"}},
       "FileNotFound",
       "Episode metadata not found"},
      {"add_episode_reference",
       {{"patient", "A"}, {"episode", "E"}, {"refSpecialty", "S"}, {"refEpisode", ""}},
       "ValidationError",
       "Reference episode cannot be empty"},
      {"add_episode_reference",
       {{"patient", "A"}, {"episode", "E"}, {"refSpecialty", "S"}, {"refEpisode", "F"}},
       "FileNotFound",
       "Episode metadata not found"},
      {"get_dossier_context",
       {{"patient", "A"}, {"episode", "x/y"}},
       "ValidationError",
       "Episode name contains invalid path characters"},
  };
  // The command and its arguments are added to every check, since the line of a failure alone
  // would not tell which case it was.
  for (const auto& c : cases) {
    auto r = run(c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(r.type(), c.type) << c.command << " " << c.args.dump();
    EXPECT_EQ(r.message(), c.message) << c.command << " " << c.args.dump();
  }
  // Several cases name a person "A" that does not exist. None of those calls may have created the
  // folder on its way to the error.
  EXPECT_FALSE(fs::exists(vault_ / "A"));
  fs::create_directories(vault_ / "Keep/S/E");
  // The name "." would resolve to the vault folder itself, so letting it through would delete
  // every person. The folder made just above shows that nothing was touched.
  EXPECT_FALSE(run("delete_patient", {{"patient", "."}}).ok);
  EXPECT_TRUE(fs::exists(vault_ / "Keep/S/E"));
  EXPECT_TRUE(events().empty());
  // Goes round the fixture's helpers, which would replace this path with the vault's own.
  auto bad_vault = call("get_vault_index", {{"vaultPath", "a/../b"}});
  EXPECT_EQ(bad_vault.message(), "Vuvod path must not contain '..' components");
}

// The two indexes differ in depth: for one person an episode holds the list of its file names, for
// all persons just the number of files. One report thus reads as ["r.md"] in the first and 1 in
// the second.
TEST_F(ReportCommands, PersonsIndexAndOnePersonsIndex) {
  vault_.write("Keep/S/E/Reports/r.md", "x");
  EXPECT_EQ(run("get_person_index", {{"patient", "../Keep"}}).type(), "ValidationError");
  // An unknown person is answered with null and is no error, whereas a name that leaves the vault
  // is refused.
  EXPECT_TRUE(ok("get_person_index", {{"patient", "Nobody"}}).is_null());
  EXPECT_EQ(ok("get_person_index", {{"patient", "Keep"}})["specialties"]["S"]["episodes"]["E"], json::array({"r.md"}));
  EXPECT_EQ(ok("get_vault_persons", json::object())["Keep"]["specialties"]["S"]["episodes"]["E"], 1);
}

TEST_F(ReportCommands, CachedPersonsIndexIsTheLastFreshRead) {
  // Nothing is cached before the vault was read; each fresh read replaces the cache, which is
  // then answered whatever the vault holds now: the rows of that read, each person's entry
  // without its cases, record text and domains.
  const auto rows_of = [](const json& index) {
    json rows = json::object();
    // Each entry must have "companies", because reading a missing key of a const json object is
    // undefined. The persons here are neither private nor have an appointment, so those fields,
    // which a cached row can also carry, do not appear.
    for (const auto& [name, entry] : index.items())
      rows[name] = {{"cases", json::array()},
                    {"companies", entry["companies"]},
                    {"searchText", ""},
                    {"specialties", json::object()}};
    return rows;
  };
  vault_.write("Gone/S/E/Reports/r.md", "x");
  EXPECT_TRUE(ok("get_cached_vault_persons", json::object()).is_null());
  json first = ok("get_vault_persons", json::object());
  // Stops the test if the fresh read lacks the domain. Otherwise the comparison below could not
  // show that the cached rows leave it out.
  ASSERT_TRUE(first["Gone"]["specialties"].contains("S"));
  EXPECT_EQ(ok("get_cached_vault_persons", json::object()), rows_of(first));
  fs::remove_all(vault_ / "Gone");
  vault_.write("New/S/E/Reports/r.md", "x");
  // The vault has changed on disk since the last fresh read: Gone is deleted and New is added. The
  // cached answer still shows the old persons until the vault is read again.
  EXPECT_EQ(ok("get_cached_vault_persons", json::object()), rows_of(first));
  json second = ok("get_vault_persons", json::object());
  ASSERT_TRUE(second.contains("New") && !second.contains("Gone"));
  EXPECT_EQ(ok("get_cached_vault_persons", json::object()), rows_of(second));
}

TEST_F(ReportCommands, RefusedFileNamePartsCreateNothing) {
  // The vault root does not exist yet: a refused save must not create it, nor any folder below.
  const fs::path root = vault_ / "fresh";
  // The extra members are laid over a set of valid arguments, so a case lists just what makes it
  // fail, and one that repeats a key replaces the valid value.
  struct Case {
    json extra;
    const char* message;
  } cases[] = {
      {{{"reportType", "../x"}}, "Report type contains invalid path characters"},
      {{{"reportType", "a\\b"}}, "Report type contains invalid path characters"},
      {{{"reportType", "letter"}, {"displayFilename", "Notes/2024"}},
       "Display filename contains invalid path characters"},
      {{{"reportType", "letter"}, {"displayFilename", " a..b "}}, "Display filename contains invalid path characters"},
      // The names are tested first.
      {{{"reportType", "a/b"}, {"episodeName", ""}}, "Episode name cannot be empty"},
  };
  for (const auto& c : cases) {
    json a = {
        {"title", "t"}, {"content", "c"}, {"patientName", "P"}, {"episodeName", "E"}, {"vaultPath", root.string()}};
    // The last case empties the episode name and also has a bad report type. The message about the
    // episode shows which of the two is tested first.
    a.update(c.extra);
    auto r = call("save_report", a);
    EXPECT_EQ(r.type(), "ValidationError") << a.dump();
    EXPECT_EQ(r.message(), c.message) << a.dump();
    // Checked after every case, because a folder made by one refused save would otherwise be
    // blamed on a later one.
    EXPECT_FALSE(fs::exists(root)) << a.dump();
  }
  // An empty report type and a blank display name pass.
  json saved = call("save_report", {{"title", "t"},
                                    {"content", "c"},
                                    {"patientName", "P"},
                                    {"episodeName", "E"},
                                    {"reportType", ""},
                                    {"displayFilename", "  "},
                                    {"vaultPath", root.string()}})
                   .value;
  ASSERT_TRUE(saved.is_string()) << saved.dump();
  // With an empty report type and a blank display name, "_" takes the place of the descriptive
  // part, so the file still has a usable name.
  EXPECT_TRUE(saved.get<std::string>().ends_with("_.md")) << saved;
}

// Covers names ending in ".tmp" in each place the index looks: the report and file folders, a
// dated consultation folder, the episode folder and the specialty folder. Ordinary files lie
// beside them to show that these are still listed.
TEST_F(ReportCommands, WriteLeftoversAreNotListedInTheIndex) {
  const std::string ep = "Anna/Occupational Medicine/E1/";
  for (const char* f :
       {"Reports/r.md", "Reports/r.md.tmp", "Reports/202401011000 Consultation.md",
        "Reports/202412311000 Consultation.md.tmp", "Files/f.pdf", "Files/list.json.tmp", "episode.md.tmp", "loose.txt",
        "Consultation_2024-01-01/c.pdf", "Consultation_2024-01-01/c.md.tmp"})
    vault_.write(ep + f, "x");
  vault_.write("Anna/Occupational Medicine/notes.md.tmp", "x");  // loose files of the specialty folder
  vault_.write("Anna/Occupational Medicine/loose.pdf", "x");
  json episodes = ok("get_vault_index", json::object())["Anna"]["specialties"]["Occupational Medicine"]["episodes"];
  // Files lying directly in the specialty folder are gathered under an episode called "Legacy".
  // The exact list shows that notes.md.tmp was left out.
  EXPECT_EQ(episodes["Legacy"], json::array({"loose.pdf"}));
  std::string shown = episodes["E1"].dump();
  EXPECT_EQ(shown.find(".tmp"), std::string::npos) << shown;
  EXPECT_NE(shown.find("loose.txt"), std::string::npos) << shown;
  EXPECT_NE(shown.find("c.pdf"), std::string::npos) << shown;
  // Building the index also removes these leftovers from the disk. It does so whether or not the
  // finished file exists: r.md lies beside its leftover, while episode.md was not written at all.
  EXPECT_FALSE(fs::exists(vault_ / (ep + "Reports/r.md.tmp")));
  EXPECT_FALSE(fs::exists(vault_ / (ep + "episode.md.tmp")));
  // The latest consultation is a report, never a write's temporary file.
  vault_.write(ep + "Reports/202401011000 Consultation.md", "saved");
  // Written again because the index call may have cleared the first one. Its name is greater than
  // that of the January report, so a choice by name alone would return the half-written text.
  vault_.write(ep + "Reports/202412311000 Consultation.md.tmp", "half-written");
  EXPECT_EQ(ok("get_latest_consultation_context", {{"patient", "Anna"}, {"episode", "E1"}}), "saved");
}

TEST_F(ReportCommands, ReleaseOfBrokenFrontmatterAndWorkCapacity) {
  vault_.write("Anna/Occupational Medicine/E1/Reports/r.md", "---\ntitle: [broken\n---\nbody");
  // Keeps what the command may print to the error stream out of the test output. The captured text
  // is dropped, since the reply is what counts.
  testing::internal::CaptureStderr();
  auto r = run("release_report", {{"patient", "Anna"}, {"episode", "E1"}, {"filename", "r.md"}});
  testing::internal::GetCapturedStderr();
  // A release has to change the front matter, so one that does not parse makes it fail, and no
  // event may announce a release that did not happen.
  EXPECT_EQ(r.type(), "FileWriteError");
  EXPECT_TRUE(r.message().starts_with("Cannot release this report: this report's YAML frontmatter"));
  EXPECT_TRUE(events().empty());

  vault_.write("Anna/Occupational Medicine/E1/reports/w.md", "---\ntitle: W\n---\n\nbody");
  // The inner json::array turns the pairs into [["day","mon"],["hours",2]], two lists and not one
  // day object. The rest of the arguments is valid and is used again once the schedule is
  // corrected. It includes an unknown key in the hours, which is ignored, and a module name with
  // blanks around it.
  json wc = {{"patient", "Anna"},
             {"episode", "E1"},
             {"filename", "w.md"},
             {"hoursLimitation", {{"applies", true}, {"hours_per_day", 4.5}, {"unknown", 1}}},
             {"workResumption", json::array({json::array({{"day", "mon"}, {"hours", 2}}), json::object()})},
             {"limitations", json::array({{{"description", "no lifting"}}})},
             {"extractionModule", "  wc  "}};
  auto bad = run("update_report_work_capacity", wc);
  EXPECT_FALSE(bad.ok);  // the schedule is not a list of days
  // An argument of the wrong shape gives an error without a type, unlike the refusals of names and
  // dates, which say "ValidationError".
  EXPECT_EQ(bad.type(), "");
  // The extra pair of braces makes one object inside the list, {"day":"mon","hours":2}, which is
  // the shape a schedule needs.
  wc["workResumption"] = {{"schedule", json::array({{{"day", "mon"}, {"hours", 2}}})}};
  ok("update_report_work_capacity", wc);
  auto ev = events();
  // One event for two calls: the refused one sent none. The report lies in the lower-case
  // "reports" folder, so the update has to look there as well.
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].second["filename"], "w.md");
  auto fm = mv::reports::parse_report_frontmatter(vault_ / "Anna/Occupational Medicine/E1/reports/w.md");
  ASSERT_TRUE(fm.hours_limitation);
  // 4.5 has an exact float value, so comparing with == is reliable here. A value such as 0.1 would
  // need the same rounding on both sides.
  EXPECT_EQ(fm.hours_limitation->hours_per_day, 4.5f);
  ASSERT_TRUE(fm.work_capacity_parsed_at);
  EXPECT_TRUE(
      std::regex_match(*fm.work_capacity_parsed_at, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}")));
  std::string text = mv::test::read_file(vault_ / "Anna/Occupational Medicine/E1/reports/w.md");
  // The module name is trimmed before it is stored, "  wc  " becoming "wc".
  EXPECT_NE(text.find("work_capacity_module: wc\n"), std::string::npos);
  // The broken r.md is still listed, by its name alone. For w.md the unknown key is gone, and the
  // stamp is taken from the file because the test cannot know the minute of the call.
  json listed = ok("get_episode_reports_metadata", {{"patient", "Anna"}, {"episode", "E1"}});
  // Results cross the command boundary as JSON values; members compare by key.
  EXPECT_EQ(
      listed,
      json::parse(
          R"([{"filename":"r.md"},{"filename":"w.md","hours_limitation":{"applies":true,"hours_per_day":4.5},)"
          R"("work_resumption":{"schedule":[{"day":"mon","hours":2.0}]},"limitations":[{"description":"no lifting"}],)"
          R"("work_capacity_parsed_at":")" +
          *fm.work_capacity_parsed_at + R"("}])"));
  // An empty object is not the same as leaving the argument out: once hours are given, "applies"
  // is required and the error names it.
  auto missing_applies =
      run("update_report_work_capacity",
          {{"patient", "Anna"}, {"episode", "E1"}, {"filename", "w.md"}, {"hoursLimitation", json::object()}});
  EXPECT_FALSE(missing_applies.ok);
  EXPECT_NE(missing_applies.message().find("missing field `applies`"), std::string::npos) << missing_applies.message();
}

// Follows one episode from its first save through closing, reopening and renaming to its deletion.
// The folder name changes on the way, so each step has to use the name the previous one left.
TEST_F(ReportCommands, EpisodeLifecycleAndReferences) {
  json save = {{"patient", "Anna"},
               {"episode", "Episode_2024-01-15"},
               {"firstSickDayDate", "2024-01-15"},
               {"isPreventative", false},
               {"patientInfo", nullptr}};
  ok("save_episode_metadata", save);
  json got = ok("get_episode_metadata", {{"patient", "Anna"}, {"episode", "Episode_2024-01-15"}});
  // The null patient info of a new episode is stored as empty text and not left out.
  EXPECT_EQ(got["patient_info"], "");
  EXPECT_EQ(got["created_at"], got["updated_at"]);
  EXPECT_TRUE(ok("get_episode_metadata", {{"patient", "Anna"}, {"episode", "None"}}).is_null());
  // The report repeats its episode's name in the front matter. The later renames have to change
  // this line together with the folder.
  vault_.write("Anna/Occupational Medicine/Episode_2024-01-15/Reports/a.md",
               "---\nepisode: Episode_2024-01-15\n---\n\nx");

  ok("add_episode_reference", {{"patient", "Anna"},
                               {"episode", "Episode_2024-01-15"},
                               {"refSpecialty", "Cardio"},
                               {"refEpisode", "B"},
                               {"note", "   "}});
  ok("add_episode_reference", {{"patient", "Anna"},
                               {"episode", "Episode_2024-01-15"},
                               {"refSpecialty", "Cardio"},
                               {"refEpisode", "B"},
                               {"note", "second time: ignored"}});
  got = ok("get_episode_metadata", {{"patient", "Anna"}, {"episode", "Episode_2024-01-15"}});
  // The second call names the same specialty and episode, so the first entry stays and the new
  // note is not taken over. The blank note of the first call leaves no key at all.
  EXPECT_EQ(got["references"], json::parse(R"([{"specialty":"Cardio","episode":"B"}])"));

  // Closing renames the folder by adding "_" and the date, and the command answers with the new
  // name, which later calls must use.
  json closed =
      ok("close_episode", {{"patient", "Anna"}, {"episode", "Episode_2024-01-15"}, {"closedDate", "2024-06-30"}});
  EXPECT_EQ(closed, "Episode_2024-01-15_2024-06-30");
  EXPECT_EQ(mv::test::read_file(reports("Episode_2024-01-15_2024-06-30") / "a.md"),
            "---\nepisode: Episode_2024-01-15_2024-06-30\n---\n\nx");
  // An episode already closed is recognised before its date is looked at, so "x" does not matter
  // here.
  auto twice =
      run("close_episode", {{"patient", "Anna"}, {"episode", "Episode_2024-01-15_2024-06-30"}, {"closedDate", "x"}});
  EXPECT_EQ(twice.message(), "Episode is already closed");
  EXPECT_EQ(ok("reopen_episode", {{"patient", "Anna"}, {"episode", "Episode_2024-01-15_2024-06-30"}}),
            "Episode_2024-01-15");
  got = ok("get_episode_metadata", {{"patient", "Anna"}, {"episode", "Episode_2024-01-15"}});
  // Reopening undoes both halves of closing: the date goes from the folder name and from the
  // metadata.
  EXPECT_FALSE(got.contains("closed_date"));
  EXPECT_EQ(run("reopen_episode", {{"patient", "Anna"}, {"episode", "Episode_2024-01-15"}}).message(),
            "Episode is not closed");

  // A new name holding ": " is quoted in every report, so the front matter still reads.
  ok("rename_episode", {{"patient", "Anna"}, {"oldName", "Episode_2024-01-15"}, {"newName", "Knee: left #2"}});
  std::string text = mv::test::read_file(reports("Knee: left #2") / "a.md");
  // Quotes appear here but not around the earlier names. Unquoted, the ": " would start a nested
  // mapping in YAML and " #" a comment.
  EXPECT_EQ(text, "---\nepisode: 'Knee: left #2'\n---\n\nx");
  json index = ok("get_vault_index", json::object());
  EXPECT_TRUE(index["Anna"]["specialties"]["Occupational Medicine"]["episodes"].contains("Knee: left #2"));
  // Renaming an episode to the name it already has is refused, because the test for a taken name
  // finds the episode's own folder.
  auto taken = run("rename_episode", {{"patient", "Anna"}, {"oldName", "Knee: left #2"}, {"newName", "Knee: left #2"}});
  EXPECT_EQ(taken.message(), "An episode folder named 'Knee: left #2' already exists");

  ok("remove_episode_reference",
     {{"patient", "Anna"}, {"episode", "Knee: left #2"}, {"refSpecialty", "Cardio"}, {"refEpisode", "B"}});
  got = ok("get_episode_metadata", {{"patient", "Anna"}, {"episode", "Knee: left #2"}});
  // Taking out the last reference removes the key itself and does not leave an empty list.
  EXPECT_FALSE(got.contains("references"));
  ok("delete_episode", {{"patient", "Anna"}, {"episode", "Knee: left #2"}});
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Occupational Medicine/Knee: left #2"));
  // Both commands work on the whole person folder, so after the deletion the index of the vault is
  // an empty object.
  ok("rename_patient", {{"oldName", "Anna"}, {"newName", "Anna B"}});
  ok("delete_patient", {{"patient", "Anna B"}});
  EXPECT_EQ(ok("get_vault_index", json::object()), json::object());
}

TEST_F(ReportCommands, VaultWideViews) {
  // The company file says "Acme" and the person below says "ACME". The difference is deliberate:
  // some views match the two spellings and others do not.
  vault_.write("_meta/companies/acme.md",
               "---\nname: Acme\norganization_type: client\nreferral_type: direct\n"
               "deadline_hours: 24\n---\n\n");
  vault_.write("Anna/person.md",
               "---\nname: Anna\ndate_of_birth: '1980-01-01'\ncompanies:\n- name: ACME\n"
               "  department: HR/Payroll\n---\n\n");
  vault_.write("Anna/Occupational Medicine/E1/Reports/202401011000 Consultation.md",
               "---\ntype: consultation\nstatus: ready_for_review\n---\n\nconsult text");
  vault_.write("Anna/Occupational Medicine/E1/Reports/202402011000 Letter.md", "---\ntype: letter\n---\n\nletter text");
  json in_progress = ok("get_in_progress_reports", json::object());
  // One of the two reports has a status at all, "ready_for_review", and it is the one listed.
  ASSERT_EQ(in_progress.size(), 1u);
  // The row shows the spelling used by the person, while the 24 hours come from the company file,
  // so that lookup ignores case.
  EXPECT_EQ(in_progress[0]["company"], "ACME");
  EXPECT_EQ(in_progress[0]["deadline_hours"], 24);
  json appts = ok("list_appointments", json::object());
  ASSERT_EQ(appts.size(), 1u);
  // The report has no appointment field. The date is read from its file name, 202401011000 giving
  // 2024-01-01, and the 1000 is not shown as a time.
  EXPECT_EQ(appts[0]["datetime"], "2024-01-01");
  // A null argument counts as not given, so without a specialty the dossier covers the whole
  // person and both reports.
  json dossier =
      ok("get_dossier_context", {{"patient", "Anna"}, {"specialty", nullptr}, {"includeReferences", nullptr}});
  EXPECT_EQ(dossier.size(), 2u);
  // "HR" also takes in "HR/Payroll" unless sub-departments are turned off. The date range covers
  // both reports, yet the consultation is left out and the letter alone is returned.
  json scope =
      ok("get_dossier_context_by_scope",
         {{"companyName", "ACME"}, {"department", "HR"}, {"fromDate", "2024-01-01"}, {"toDate", "2024-12-31"}});
  ASSERT_EQ(scope.size(), 1u);
  EXPECT_EQ(scope[0]["path"], "Anna/Occupational Medicine/E1/Reports/202402011000 Letter.md");
  EXPECT_EQ(scope[0]["content"], "letter text");
  // Unlike the deadline lookup, this command finds nothing for "acme" when the person's company is
  // written "ACME".
  EXPECT_TRUE(ok("get_dossier_context_by_scope", {{"companyName", "acme"}}).empty());
  EXPECT_TRUE(ok("get_dossier_context_by_scope",
                 {{"companyName", "ACME"}, {"department", "HR"}, {"includeSubDepartments", false}})
                  .empty());
}

// The calendar keeps the reports' fields between listings; each write through the program shows
// in the very next listing, however soon it follows.
TEST_F(ReportCommands, TheCalendarShowsEachWriteAtOnce) {
  // Joins file name and time into one text, so a single comparison shows a stale name as well as a
  // stale time.
  auto listed = [&] {
    std::vector<std::string> out;
    for (const auto& e : ok("list_appointments", json::object()))
      out.push_back(e["filename"].get<std::string>() + "=" + e["datetime"].get<std::string>());
    return out;
  };
  json saved = ok("save_report", {{"title", "Intake"},
                                  {"content", "Body"},
                                  {"reportType", "consultation"},
                                  {"patientName", "Anna"},
                                  {"episodeName", "E1"},
                                  {"appointmentDatetime", "2024-05-01T09:00"}});
  std::string name = saved.get<std::string>();
  EXPECT_EQ(listed(), std::vector<std::string>{name + "=2024-05-01T09:00"});
  json where = {{"patient", "Anna"}, {"episode", "E1"}, {"filename", name}};
  json moved = where;
  moved["appointmentDatetime"] = "2024-05-01T14:30";
  // The file keeps its name here and only a field inside it changes, so a calendar that noticed
  // just new or missing names would still show 09:00.
  ok("update_appointment_datetime", moved);
  EXPECT_EQ(listed(), std::vector<std::string>{name + "=2024-05-01T14:30"});
  ok("rename_vault_file", {{"patient", "Anna"}, {"episode", "E1"}, {"oldFilename", name}, {"newFilename", "b.md"}});
  // The renamed file has to appear once and with the moved time: the old name must be gone from
  // what the calendar keeps, and the new one must be read.
  EXPECT_EQ(listed(), std::vector<std::string>{"b.md=2024-05-01T14:30"});
  ok("delete_vault_file", {{"patient", "Anna"}, {"episode", "E1"}, {"filename", "b.md"}});
  EXPECT_EQ(listed(), std::vector<std::string>{});
}

// The calendar asks for the days in view with "fromDate" and "toDate"; a date that is not a
// calendar date "YYYY-MM-DD" is refused with the argument's name, before the vault is touched.
TEST_F(ReportCommands, TheCalendarListsTheDaysAskedFor) {
  // Two times lie in May, on its first and last day, and one falls just outside on either side.
  // The four saves differ in nothing but the appointment, and each must still get a file of its
  // own, as the count of four below confirms.
  for (const char* at : {"2024-04-30T16:00", "2024-05-01T09:00", "2024-05-31T14:30", "2024-06-01T08:00"}) {
    ok("save_report", {{"title", "Intake"},
                       {"content", "Body"},
                       {"reportType", "consultation"},
                       {"patientName", "Anna"},
                       {"episodeName", "E1"},
                       {"appointmentDatetime", at}});
  }
  auto listed = [&](json range) {
    std::vector<std::string> out;
    for (const auto& e : ok("list_appointments", std::move(range))) out.push_back(e["datetime"].get<std::string>());
    return out;
  };
  // Both ends belong to the range and the last day counts in full: 14:30 on 31 May is still listed
  // for a "toDate" of that day.
  EXPECT_EQ(listed({{"fromDate", "2024-05-01"}, {"toDate", "2024-05-31"}}),
            (std::vector<std::string>{"2024-05-01T09:00", "2024-05-31T14:30"}));
  // A null end leaves the range open, just as a missing one does.
  EXPECT_EQ(listed({{"fromDate", "2024-05-31"}, {"toDate", nullptr}}),
            (std::vector<std::string>{"2024-05-31T14:30", "2024-06-01T08:00"}));
  EXPECT_EQ(listed({{"toDate", "2024-04-30"}}), std::vector<std::string>{"2024-04-30T16:00"});
  EXPECT_EQ(listed(json::object()).size(), 4u);

  const fs::path missing = vault_ / "not yet made";
  struct Refused {
    json range;
    std::string message;
  };
  // The second entry has a valid start, so the message must name "toDate". Its 30 February has the
  // right form but is no calendar day, while "2024-5-01" fails on its form alone.
  const std::vector<Refused> refused = {
      {{{"fromDate", "2024-5-01"}}, "fromDate must be a date YYYY-MM-DD, got: '2024-5-01'"},
      {{{"fromDate", "2024-05-01"}, {"toDate", "2024-02-30"}}, "toDate must be a date YYYY-MM-DD, got: '2024-02-30'"},
      {{{"toDate", "2024-13-01"}}, "toDate must be a date YYYY-MM-DD, got: '2024-13-01'"},
      {{{"fromDate", "2024-05-01T09:00"}}, "fromDate must be a date YYYY-MM-DD, got: '2024-05-01T09:00'"},
      {{{"fromDate", ""}}, "fromDate must be a date YYYY-MM-DD, got: ''"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.range.dump());
    json a = r.range;
    // Points the call at a root that does not exist. Since r is const, the arguments are completed
    // in a copy.
    a["vaultPath"] = missing.string();
    auto answer = call("list_appointments", a);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.type(), "ValidationError");
    EXPECT_EQ(answer.message(), r.message);
  }
  EXPECT_FALSE(fs::exists(missing));
  // A number is refused although its digits would spell a date. The error's type and text are left
  // open here.
  EXPECT_FALSE(call("list_appointments", args({{"fromDate", 20240501}})).ok);
}

// Covers which specialty a command falls back to, and which fields of an episode survive when its
// metadata is saved again.
TEST_F(ReportCommands, SpecialtyDefaultsAndMetadataSaveRules) {
  vault_.write("_meta/specialties.json",
               R"({"specialties":[{"name":"Lab","hasEpisodes":true,"alwaysCreate":false,"isPrimary":true}]})");
  json saved = ok("save_report", {{"title", "t"},
                                  {"content", ""},
                                  {"reportType", "letter"},
                                  {"patientName", "P"},
                                  {"episodeName", "E"},
                                  {"specialty", nullptr}});
  // The null specialty led to "Lab", the one marked primary in the vault's own list, and not to
  // the default used elsewhere in these tests.
  EXPECT_TRUE(fs::exists(vault_ / "P/Lab/E/Reports" / saved.get<std::string>()));
  // Empty text is not the same as null: it counts as a name that was given and is refused.
  EXPECT_EQ(run("save_report", {{"title", "t"},
                                {"content", ""},
                                {"reportType", "letter"},
                                {"patientName", "P"},
                                {"episodeName", "E"},
                                {"specialty", ""}})
                .message(),
            "Specialty name cannot be empty");

  // Reading creates nothing, not even a missing vault root.
  auto none =
      call("get_episode_metadata", {{"patient", "P"}, {"episode", "E"}, {"vaultPath", (vault_ / "new").string()}});
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(none.value.is_null());
  EXPECT_FALSE(fs::exists(vault_ / "new"));

  // Sets every field the next save could lose, together with a key the program does not know, so
  // that the checks can tell a merge from a rewrite.
  vault_.write("P/Lab/E/episode.md",
               "---\nfirst_sick_day_date: x\nis_preventative: false\npatient_info: kept\ncase_id: case_1\n"
               "person_id: old\nclosed_date: '2024-01-01'\nreferences:\n- specialty: S\n  episode: F\n"
               "created_at: 5\nupdated_at: 6\nzz_extra: 1\n---\n\n");
  // Leaves out the patient info and the case, which must keep their values, and passes null for
  // the person, which must clear the old one.
  ok("save_episode_metadata", {{"patient", "P"},
                               {"episode", "E"},
                               {"firstSickDayDate", "2024-02-02"},
                               {"isPreventative", true},
                               {"personId", nullptr},
                               {"companyName", "Acme"}});
  json got = ok("get_episode_metadata", {{"patient", "P"}, {"episode", "E"}, {"specialty", "Lab"}});
  EXPECT_EQ(got["patient_info"], "kept");
  EXPECT_EQ(got["case_id"], "case_1");
  EXPECT_FALSE(got.contains("person_id"));
  EXPECT_EQ(got["company_name"], "Acme");
  EXPECT_EQ(got["closed_date"], "2024-01-01");
  EXPECT_EQ(got["references"].size(), 1u);
  // The creation time stays at 5, because saving an existing episode changes it and does not make
  // a new one.
  EXPECT_EQ(got["created_at"], 5);
  EXPECT_EQ(got["zz_extra"], 1);
  EXPECT_EQ(got["is_preventative"], true);

  vault_.write("P/Lab/Broken/episode.md", "---\nfirst_sick_day_date: [x\n---\n");
  auto broken = run("save_episode_metadata",
                    {{"patient", "P"}, {"episode", "Broken"}, {"firstSickDayDate", "d"}, {"isPreventative", false}});
  EXPECT_EQ(broken.type(), "FrontmatterInvalidYaml");
  // Metadata that cannot be parsed cannot be merged either. The save stops and the file keeps its
  // bytes, so its content can still be repaired by hand.
  EXPECT_EQ(mv::test::read_file(vault_ / "P/Lab/Broken/episode.md"), "---\nfirst_sick_day_date: [x\n---\n");
}

// The findings may also come as lists, with values matched to fields by position instead of by
// key.
TEST_F(ReportCommands, WorkCapacityArgumentForms) {
  vault_.write("P/Occupational Medicine/E/Reports/r.md", "---\ntitle: r\n---\n\nbody");
  json base = {{"patient", "P"}, {"episode", "E"}, {"filename", "r.md"}};
  json a = base;
  // Position decides the meaning: true fills "applies", 4 the hours per day and the fourth value
  // the reason. The null holds the third place, without which "reason" would land in the wrong
  // field.
  a["hoursLimitation"] = json::array({true, 4, nullptr, "reason"});
  a["limitations"] = json::array({json::array({"no lifting"})});
  ok("update_report_work_capacity", a);
  auto fm = mv::reports::parse_report_frontmatter(vault_ / "P/Occupational Medicine/E/Reports/r.md");
  ASSERT_TRUE(fm.hours_limitation);
  EXPECT_EQ(fm.hours_limitation->reason, "reason");
  EXPECT_EQ(fm.hours_limitation->hours_per_day, 4.0f);
  ASSERT_TRUE(fm.limitations);
  EXPECT_EQ((*fm.limitations)[0].description, "no lifting");
  json too_short = base;
  // The key is present but null, and a schedule has to be a list, so this is refused.
  too_short["workResumption"] = {{"schedule", nullptr}};
  EXPECT_FALSE(run("update_report_work_capacity", too_short).ok);
  json empty = base;
  // An empty list lacks even its first value, so it fails as the empty object does in the keyed
  // form.
  empty["hoursLimitation"] = json::array();
  EXPECT_FALSE(run("update_report_work_capacity", empty).ok);
  // A call without findings removes them and still stamps the time.
  ok("update_report_work_capacity", base);
  // Read again from disk, as the earlier fm still holds the old findings.
  fm = mv::reports::parse_report_frontmatter(vault_ / "P/Occupational Medicine/E/Reports/r.md");
  EXPECT_FALSE(fm.hours_limitation);
  EXPECT_FALSE(fm.limitations);
  EXPECT_TRUE(fm.work_capacity_parsed_at);
  // Four calls were made and two were refused. Just the two that wrote the file sent an event.
  EXPECT_EQ(events().size(), 2u);
}
