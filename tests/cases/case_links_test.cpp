/*
 * Checks how episodes are tied to cases: linking and unlinking one episode, deleting a case
 * together with its links, and gathering the documents of the linked episodes. The link lives in
 * the episode's own metadata file, so the tests write such files, run a command and load the
 * metadata again. Much of the checking is about what must stay as it was: damaged files, other
 * cases' episodes and folders without metadata.
 */
#include "case_fixture.h"
#include "modules/reports/episode_metadata.h"

namespace mv::cases::test {
namespace {

class CaseLinks : public VaultCommands {
 protected:
  // This makes the patient's folder as well, since create_directories creates the missing parents.
  void SetUp() override { fs::create_directories(vault_ / "Anna/_cases"); }
  // case_line goes in as it stands, so it must end in a line feed and may hold several lines. The
  // default time of 5 is far below the clock, so a record still at 5 was not rewritten.
  void episode(std::string_view rel, std::string_view case_line, std::uint64_t updated = 5) {
    vault_.write("Anna/" + std::string(rel) + "/episode.md",
                 "---\nfirst_sick_day_date: ''\nis_preventative: false\npatient_info: ''\n" + std::string(case_line) +
                     "created_at: 1\nupdated_at: " + std::to_string(updated) + "\n---\n\n");
  }
  // The loader's result holds an optional: a failed read fails the test, while a missing record is
  // an ordinary none. Both come back as none, so check before using the value.
  std::optional<reports::EpisodeMetadata> md(std::string_view rel) {
    auto r = reports::load_episode_metadata(vault_ / "Anna" / rel);
    EXPECT_TRUE(r.has_value()) << rel;
    return r ? *r : std::nullopt;
  }
};

TEST_F(CaseLinks, LinkAndUnlinkOneEpisode) {
  // Without metadata a fresh record is made, with the link.
  EXPECT_EQ(ok("link_episode_to_case", {{"patient", "Anna"}, {"specialty", "S"}, {"episode", "E"}, {"caseId", "c1"}}),
            nullptr);
  auto m = md("S/E");
  // This must be an ASSERT, since the lines below use the record and would be undefined without
  // one.
  ASSERT_TRUE(m);
  EXPECT_EQ(m->case_id, "c1");
  EXPECT_GT(m->created_at, 0u);
  EXPECT_EQ(m->created_at, m->updated_at);
  EXPECT_FALSE(m->is_preventative);
  // Linking again replaces the link; the rest of the record stays.
  episode("S/F", "case_id: old\ncompany_name: Acme\n");
  ok("link_episode_to_case", {{"patient", "Anna"}, {"specialty", "S"}, {"episode", "F"}, {"caseId", "c2"}});
  EXPECT_EQ(md("S/F")->case_id, "c2");
  // An unrelated field has to survive the rewrite of the link.
  EXPECT_EQ(md("S/F")->company_name, "Acme");
  EXPECT_GT(md("S/F")->updated_at, 5u);
  ok("unlink_episode_from_case", {{"patient", "Anna"}, {"specialty", "S"}, {"episode", "F"}});
  EXPECT_FALSE(md("S/F")->case_id);
  // Unlinking an episode without metadata creates nothing.
  EXPECT_EQ(ok("unlink_episode_from_case", {{"patient", "Anna"}, {"specialty", "S"}, {"episode", "G"}}), nullptr);
  // Not even the episode's folder may appear.
  EXPECT_FALSE(fs::exists(vault_ / "Anna/S/G"));

  // Several arguments are bad in these calls, and the expected message shows the order of the
  // checks: the patient and the episode are both refused before the empty case id.
  expect_err("link_episode_to_case", {{"patient", ""}, {"specialty", "S"}, {"episode", "E"}, {"caseId", ""}},
             "ValidationError", "Patient name cannot be empty");
  expect_err("link_episode_to_case", {{"patient", "Anna"}, {"specialty", "S"}, {"episode", "a/b"}, {"caseId", ""}},
             "ValidationError", "Episode contains invalid path characters");
  expect_err("link_episode_to_case", {{"patient", "Anna"}, {"specialty", "S"}, {"episode", "E"}, {"caseId", ""}},
             "ValidationError", "Case ID cannot be empty");
  expect_err("unlink_episode_from_case", {{"patient", "Anna"}, {"specialty", ".."}, {"episode", "E"}},
             "ValidationError", "Specialty contains invalid path characters");
  // A damaged episode file is reported, not overwritten.
  vault_.write("Anna/S/H/episode.md", "---\nis_preventative: [\n---\n");
  EXPECT_EQ(
      err("link_episode_to_case", {{"patient", "Anna"}, {"specialty", "S"}, {"episode", "H"}, {"caseId", "c"}})["type"],
      "FrontmatterInvalidYaml");
  // The text must match exactly, since a rewrite would lose what can still be repaired by hand.
  EXPECT_EQ(read("Anna/S/H/episode.md"), "---\nis_preventative: [\n---\n");
}

TEST_F(CaseLinks, DeleteUnlinksItsEpisodesThenRemovesItsFiles) {
  // The case exists only in its legacy JSON form, which must be enough for the delete to find and
  // remove it.
  vault_.write("Anna/_cases/c1.json", R"({"id":"c1","label":"L","createdAt":1,"updatedAt":1})");
  episode("S1/E1", "case_id: c1\n");
  episode("S2/E2", "case_id: c1\n");
  // Ids are compared with their letter case, so "C1" is not a link to "c1".
  episode("S2/E3", "case_id: C1\n");
  episode("S2/E4", "case_id: other\n");
  // Folders starting with an underscore are not searched for episodes, so this link stays although
  // it names the deleted case.
  episode("_hidden/E5", "case_id: c1\n");
  // A damaged episode file is passed over and must not stop the delete.
  vault_.write("Anna/S2/E6/episode.md", "---\ncase_id: [\n---\n");
  fs::create_directories(vault_ / "Anna/S2/E7");
  EXPECT_EQ(ok("delete_case", {{"patient", "Anna"}, {"caseId", "c1"}}), nullptr);
  EXPECT_FALSE(md("S1/E1")->case_id);
  EXPECT_FALSE(md("S2/E2")->case_id);
  // The unlinked record gets a new time, while the unrelated E4 below keeps its 5 and so was not
  // written.
  EXPECT_GT(md("S2/E2")->updated_at, 5u);
  EXPECT_EQ(md("S2/E3")->case_id, "C1");
  EXPECT_EQ(md("S2/E4")->updated_at, 5u);
  EXPECT_EQ(md("_hidden/E5")->case_id, "c1");
  EXPECT_EQ(read("Anna/S2/E6/episode.md"), "---\ncase_id: [\n---\n");
  EXPECT_FALSE(fs::exists(vault_ / "Anna/S2/E7/episode.md"));
  EXPECT_FALSE(fs::exists(vault_ / "Anna/_cases/c1.json"));

  // Without either file nothing is touched, even an episode holding the id.
  episode("S1/E8", "case_id: gone\n");
  expect_err("delete_case", {{"patient", "Anna"}, {"caseId", "gone"}}, "FileNotFound",
             "Case 'gone' not found for patient 'Anna'");
  EXPECT_EQ(md("S1/E8")->case_id, "gone");
  // Unlike get_cases, a delete for an unknown patient reports the case as missing and not the
  // patient folder.
  expect_err("delete_case", {{"patient", "Bob"}, {"caseId", "x"}}, "FileNotFound",
             "Case 'x' not found for patient 'Bob'");
  expect_err("delete_case", {{"patient", ""}, {"caseId", ""}}, "ValidationError", "Patient name cannot be empty");
  expect_err("delete_case", {{"patient", "Anna"}, {"caseId", "a/b"}}, "ValidationError",
             "Case ID contains invalid path characters");
}

TEST_F(CaseLinks, DeleteReportsACaseFileThatCannotBeRemoved) {
  // A non-empty folder in the case file's place cannot be removed.
  vault_.write("Anna/_cases/c1.md/keep", "x");
  episode("S/E", "case_id: c1\n");
  auto e = err("delete_case", {{"patient", "Anna"}, {"caseId", "c1"}});
  EXPECT_EQ(e["type"], "DeleteError") << e.dump();
  // The message starts with the full path of the file; the rest comes from the system and is left
  // open.
  EXPECT_TRUE(e["message"].get<std::string>().starts_with(v("Anna/_cases/c1.md") + ": ")) << e.dump();
  EXPECT_TRUE(fs::exists(vault_ / "Anna/_cases/c1.md/keep"));
}

TEST_F(CaseLinks, ContextGathersTheDocumentsOfLinkedEpisodes) {
  episode("S/E", "case_id: c1\n");
  // The front matter goes, and so does all white space before the text, including the indent of
  // the first line. The line feeds at the end stay.
  vault_.write("Anna/S/E/Reports/a.md", "---\ntitle: x\n---\n\n \n  Body text\n\n");
  vault_.write("Anna/S/E/Reports/.a.job.json", "{}");
  vault_.write("Anna/S/E/Reports/same.md", "from Reports");
  // Both spellings of the folder are read, and for one file name the first folder wins. The test
  // needs a file system that tells letter case apart, or this write would replace the one above.
  vault_.write("Anna/S/E/reports/same.md", "from reports");
  vault_.write("Anna/S/E/reports/plain.md", "no front matter\n");
  vault_.write("Anna/S/E/Files/scan.pdf", "%PDF");
  // The ending is matched with its letter case, so "UP.MD" is not read as text and gets the
  // placeholder used for other files.
  vault_.write("Anna/S/E/files/UP.MD", "x");
  // These two bytes are not valid UTF-8, so the file is left out of the result entirely.
  vault_.write("Anna/S/E/files/bad.md", std::string("\xff\xfe", 2));
  vault_.write("Anna/S/E/Consultation_1/b.txt", "b");
  // "Consultation_" with nothing after it still counts, but the lower-case "consultation_2" does
  // not, unlike the lower-case "reports" and "files".
  vault_.write("Anna/S/E/Consultation_/c.md", "c");
  vault_.write("Anna/S/E/consultation_2/d.md", "d");
  // Recordings and files lying directly in the episode's folder are not gathered.
  vault_.write("Anna/S/E/Recordings/r.wav", "r");
  vault_.write("Anna/S/E/loose.md", "l");
  episode("T/Other", "case_id: c2\n");
  vault_.write("Anna/T/Other/Reports/z.md", "z");
  json docs = ok("get_case_context", {{"patient", "Anna"}, {"caseId", "c1"}});
  // Arrays compare in order, so this also fixes the sequence: Reports, reports, Files, files, then
  // the consultation folders by name. The paths leave out the subfolder for the first four but
  // keep it for consultations.
  EXPECT_EQ(docs, json::parse(R"([
    {"path": "S/E/a.md", "content": "Body text\n\n"},
    {"path": "S/E/same.md", "content": "from Reports"},
    {"path": "S/E/plain.md", "content": "no front matter\n"},
    {"path": "S/E/scan.pdf", "content": "[File: scan.pdf]"},
    {"path": "S/E/UP.MD", "content": "[File: UP.MD]"},
    {"path": "S/E/Consultation_/c.md", "content": "c"},
    {"path": "S/E/Consultation_1/b.txt", "content": "[File: b.txt]"}])"));
  // A case without a case file still has its episodes; one without episodes has nothing.
  EXPECT_EQ(ok("get_case_context", {{"patient", "Anna"}, {"caseId", "c2"}}).size(), 1u);
  // An id that nothing refers to gives an empty array, not an error.
  EXPECT_EQ(ok("get_case_context", {{"patient", "Anna"}, {"caseId", "none"}}), json::array());
  expect_err("get_case_context", {{"patient", "Bob"}, {"caseId", "c1"}}, "FileNotFound",
             "Patient folder 'Bob' not found");
  expect_err("get_case_context", {{"patient", "Anna"}, {"caseId", ""}}, "ValidationError", "Case ID cannot be empty");
}

}  // namespace
}  // namespace mv::cases::test
