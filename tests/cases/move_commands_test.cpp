/*
 * Checks the commands that move episodes, reports, recordings and consultations between
 * specialties and episodes. A move of an episode or report is more than a rename: the specialty
 * and episode lines in the reports' front matter must follow, and a report takes its recording and
 * job file along. When that rewrite fails, everything must be back in its old place, byte for
 * byte. The tests set up the files, run one move and compare both ends.
 */
#include "case_fixture.h"

namespace mv::cases::test {
namespace {

class MoveCommands : public VaultCommands {
 protected:
  // The source is always Cardio/E1, so a test varies only the destination and the file name.
  json report_args(std::string_view to_specialty, std::string_view to_episode, std::string_view filename) {
    return {{"patient", "Anna"},           {"fromSpecialty", "Cardio"}, {"fromEpisode", "E1"},
            {"toSpecialty", to_specialty}, {"toEpisode", to_episode},   {"filename", filename}};
  }
  // The lines "author_specialty" and the indented "specialty" are there as traps: only the key at
  // the start of a line may be rewritten, and a looser match would change them. extra must end in
  // a line feed, because the closing fence follows it directly.
  std::string report(std::string_view specialty, std::string_view episode, std::string_view extra = "") {
    return "---\ntitle: R\nspecialty: " + std::string(specialty) + "\nauthor_specialty: Cardio\n  specialty: nested\n" +
           "episode: " + std::string(episode) + "\n" + std::string(extra) + "---\n\nBody\n";
  }
};

TEST_F(MoveCommands, EpisodeMovesWithItsReportsSpecialtyLines) {
  vault_.write("Anna/Cardio/E1/episode.md", "---\ncase_id: c1\n---\n\n");
  vault_.write("Anna/Cardio/E1/Reports/a.md", report("Cardio", "E1"));
  vault_.write("Anna/Cardio/E1/Reports/.a.job.json", "{}");
  vault_.write("Anna/Cardio/E1/reports/plain.md", "no front matter\n");
  vault_.write("Anna/Cardio/E1/Recordings/r.wav", "RIFF");
  // The colon and space in the new name would break a plain YAML value, so the rewritten line must
  // be quoted.
  json r = ok("move_episode",
              {{"patient", "Anna"}, {"fromSpecialty", "Cardio"}, {"toSpecialty", "Neuro: x"}, {"episode", "E1"}});
  // The answer is relative to the vault, whereas move_report answers with the full path.
  EXPECT_EQ(r, "Anna/Neuro: x/E1");
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Cardio/E1"));
  // Only the specialty line differs from the original; the episode keeps its name, so its line
  // stays.
  EXPECT_EQ(read("Anna/Neuro: x/E1/Reports/a.md"),
            "---\ntitle: R\nspecialty: 'Neuro: x'\nauthor_specialty: Cardio\n  specialty: nested\nepisode: "
            "E1\n---\n\nBody\n");
  EXPECT_EQ(read("Anna/Neuro: x/E1/reports/plain.md"), "no front matter\n");
  EXPECT_EQ(read("Anna/Neuro: x/E1/episode.md"), "---\ncase_id: c1\n---\n\n");
  EXPECT_TRUE(fs::exists(vault_ / "Anna/Neuro: x/E1/Reports/.a.job.json"));
  EXPECT_TRUE(fs::exists(vault_ / "Anna/Neuro: x/E1/Recordings/r.wav"));

  // Without a source specialty the primary one is taken ("Occupational Medicine" here).
  vault_.write("Anna/Occupational Medicine/E2/x.txt", "x");
  EXPECT_EQ(ok("move_episode", {{"patient", "Anna"}, {"toSpecialty", "Cardio"}, {"episode", "E2"}}), "Anna/Cardio/E2");
}

TEST_F(MoveCommands, EpisodeMoveChecks) {
  vault_.write("Anna/Cardio/E1/episode.md", "---\n---\n\n");
  vault_.write("Anna/Neuro/E1/episode.md", "---\n---\n\n");
  // As it stands, base passes the name checks but meets an existing Neuro/E1. Each call below
  // changes one argument to reach a different check.
  json base = {{"patient", "Anna"}, {"fromSpecialty", "Cardio"}, {"toSpecialty", "Neuro"}, {"episode", "E1"}};
  // Works on a copy, so one changed argument does not carry over to the next call.
  auto with = [&](const char* key, json value) {
    json a = base;
    a[key] = std::move(value);
    return a;
  };
  expect_err("move_episode", with("episode", ""), "ValidationError", "Episode name cannot be empty");
  expect_err("move_episode", with("episode", "a/b"), "ValidationError",
             "Episode name contains invalid path characters");
  expect_err("move_episode", with("toSpecialty", ".."), "ValidationError",
             "Destination specialty contains invalid path characters");
  expect_err("move_episode", with("fromSpecialty", ""), "ValidationError", "Source specialty cannot be empty");
  expect_err("move_episode", with("toSpecialty", "Cardio"), "ValidationError",
             "Source and destination specialty are the same");
  expect_err("move_episode", base, "ValidationError",
             "An item with the same name already exists at the destination: " + v("Anna/Neuro/E1"));
  expect_err("move_episode", with("episode", "E9"), "FileNotFound", "Source not found: " + v("Anna/Cardio/E9"));
  // Names that differ only in letter case are not the same; a missing destination specialty is made.
  ok("move_episode", with("toSpecialty", "cardio"));
  EXPECT_TRUE(fs::exists(vault_ / "Anna/cardio/E1/episode.md"));
}

TEST_F(MoveCommands, EpisodeWhoseRepairFailsIsPutBackExactly) {
  const std::string a = report("Cardio", "E1");
  // The quoted value and the CRLF line ends after the first line would be lost if the old text
  // were rebuilt from parsed fields. Only putting back the saved bytes passes the comparison
  // below.
  const std::string c = "---\nspecialty: \"Cardio\"\r\nepisode: E1\r\n---\r\n\r\nCRLF body\r\n";
  vault_.write("Anna/Cardio/E1/Reports/a.md", a);
  vault_.write("Anna/Cardio/E1/Reports/c.md", c);
  vault_.write("Anna/Cardio/E1/Reports/d.md", report("Cardio", "E1"));
  // A folder in the way of d.md's temporary file makes its rewrite fail after a and c were rewritten.
  fs::create_directories(vault_ / "Anna/Cardio/E1/Reports/d.md.tmp");
  auto e = err("move_episode",
               {{"patient", "Anna"}, {"fromSpecialty", "Cardio"}, {"toSpecialty", "Neuro"}, {"episode", "E1"}});
  EXPECT_EQ(e["type"], "FileWriteError") << e.dump();
  // The whole episode has to return, not just the reports already rewritten.
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Neuro/E1"));
  EXPECT_EQ(read("Anna/Cardio/E1/Reports/a.md"), a);
  EXPECT_EQ(read("Anna/Cardio/E1/Reports/c.md"), c);
  EXPECT_EQ(read("Anna/Cardio/E1/Reports/d.md"), report("Cardio", "E1"));
}

TEST_F(MoveCommands, ReportMovesWithItsRecordingAndJobFile) {
  // The first "recording" line counts, with its quotes removed, so "other.wav" is ignored. The
  // source folder is the lower-case "reports", while the report arrives in "Reports".
  vault_.write("Anna/Cardio/E1/reports/a.md",
               report("Cardio", "E1", "recording: \"talk 1.wav\"\nrecording: other.wav\n"));
  // The job file's name is derived from the report's: "a.md" goes with ".a.job.json".
  vault_.write("Anna/Cardio/E1/reports/.a.job.json", "{\"job\":1}");
  vault_.write("Anna/Cardio/E1/Recordings/talk 1.wav", "RIFF");
  vault_.write("Anna/Cardio/E1/Recordings/talk 1.txt", "transcript");
  json r = ok("move_report", report_args("Neuro", "E 2", "a.md"));
  EXPECT_EQ(r, v("Anna/Neuro/E 2/Reports/a.md"));
  // Here both the specialty and the episode line change, and the two recording lines stay as they
  // were.
  EXPECT_EQ(read("Anna/Neuro/E 2/Reports/a.md"),
            report("Neuro", "E 2", "recording: \"talk 1.wav\"\nrecording: other.wav\n"));
  EXPECT_EQ(read("Anna/Neuro/E 2/Reports/.a.job.json"), "{\"job\":1}");
  EXPECT_EQ(read("Anna/Neuro/E 2/Recordings/talk 1.wav"), "RIFF");
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Cardio/E1/reports/a.md"));
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Cardio/E1/reports/.a.job.json"));
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Cardio/E1/Recordings/talk 1.wav"));
  // Only the file named in the report goes along; a file that merely shares its stem stays.
  EXPECT_TRUE(fs::exists(vault_ / "Anna/Cardio/E1/Recordings/talk 1.txt"));
  // Moving a report into a new episode does not create metadata for it.
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Neuro/E 2/episode.md"));
}

TEST_F(MoveCommands, ReportMoveEdges) {
  // A named recording that is missing, or whose name is no single segment, stays behind.
  vault_.write("Anna/Cardio/E1/Reports/a.md", report("Cardio", "E1", "recording: missing.wav\n"));
  vault_.write("Anna/Cardio/E1/Reports/b.md", report("Cardio", "E1", "recording: '../x.wav'\n"));
  vault_.write("Anna/Cardio/x.wav", "x");
  ok("move_report", report_args("Cardio", "E2", "a.md"));
  ok("move_report", report_args("Cardio", "E2", "b.md"));
  EXPECT_TRUE(fs::exists(vault_ / "Anna/Cardio/x.wav"));
  // The destination folder for recordings is made only when a recording goes there.
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Cardio/E2/Recordings"));
  // A file found under "Recordings" goes to the destination "Recordings" unchanged.
  vault_.write("Anna/Cardio/E1/Recordings/n.txt", report("Cardio", "E1"));
  // The name is looked up under "Recordings" as well as "Reports", and the folder it is found in
  // decides where it goes.
  EXPECT_EQ(ok("move_report", report_args("Neuro", "E1", "n.txt")), v("Anna/Neuro/E1/Recordings/n.txt"));
  // The content has front matter naming Cardio, which shows that the rewrite depends on the folder
  // and not on the text.
  EXPECT_EQ(read("Anna/Neuro/E1/Recordings/n.txt"), report("Cardio", "E1"));
  // Without front matter a report moves and is not rewritten.
  vault_.write("Anna/Cardio/E1/Reports/p.md", "plain");
  ok("move_report", report_args("Neuro", "E1", "p.md"));
  EXPECT_EQ(read("Anna/Neuro/E1/Reports/p.md"), "plain");

  vault_.write("Anna/Cardio/E1/Reports/s.md", report("Cardio", "E1"));
  expect_err("move_report", report_args("Cardio", "E1", "s.md"), "ValidationError",
             "Source and destination are the same");
  // When no folder holds the file, the message names the path under "Reports".
  expect_err("move_report", report_args("Neuro", "E1", "none.md"), "FileNotFound",
             "Source not found: " + v("Anna/Cardio/E1/Reports/none.md"));
  // A recording of the same name at the destination stops the move before anything moves.
  vault_.write("Anna/Cardio/E1/Reports/w.md", report("Cardio", "E1", "recording: w.wav\n"));
  vault_.write("Anna/Cardio/E1/Recordings/w.wav", "1");
  vault_.write("Anna/Neuro/E1/Recordings/w.wav", "2");
  expect_err("move_report", report_args("Neuro", "E1", "w.md"), "ValidationError",
             "A linked recording with the same name already exists at the destination: " +
                 v("Anna/Neuro/E1/Recordings/w.wav"));
  // The report is still at its source, so the clash was found before the first rename.
  EXPECT_TRUE(fs::exists(vault_ / "Anna/Cardio/E1/Reports/w.md"));
  // The name checks come in their order; "fromSpecialty" last and only when given.
  json a = report_args("Neuro", "", "");
  a["fromSpecialty"] = "";
  expect_err("move_report", a, "ValidationError", "Destination episode cannot be empty");
  a["toEpisode"] = "E1";
  expect_err("move_report", a, "ValidationError", "Filename cannot be empty");
  a["filename"] = "x.md";
  expect_err("move_report", a, "ValidationError", "Source specialty cannot be empty");
  a.erase("fromSpecialty");
  // Without "fromSpecialty" the search falls back to the primary specialty, as in move_episode,
  // and the path in the message shows it.
  expect_err("move_report", a, "FileNotFound", "Source not found: " + v("Anna/Occupational Medicine/E1/Reports/x.md"));
}

TEST_F(MoveCommands, ReportWhoseRepairFailsLeavesTheSourceExactly) {
  // One CRLF among plain line feeds makes any normalising of line ends show up in the comparison.
  const std::string original = "---\nspecialty: Cardio\r\nepisode: E1\n---\n\nBody\n";
  vault_.write("Anna/Cardio/E1/Reports/a.md", original);
  vault_.write("Anna/Cardio/E1/Reports/.a.job.json", "{}");
  // The rename succeeds; the rewrite at the destination is blocked by a folder where its
  // temporary file would go.
  fs::create_directories(vault_ / "Anna/Neuro/E2/Reports/a.md.tmp");
  auto e = err("move_report", report_args("Neuro", "E2", "a.md"));
  EXPECT_EQ(e["type"], "FileWriteError") << e.dump();
  // The report must be back with its old text, and the job file must be at the source too, with no
  // copy of either left at the destination.
  EXPECT_EQ(read("Anna/Cardio/E1/Reports/a.md"), original);
  EXPECT_EQ(read("Anna/Cardio/E1/Reports/.a.job.json"), "{}");
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Neuro/E2/Reports/a.md"));
  EXPECT_FALSE(fs::exists(vault_ / "Anna/Neuro/E2/Reports/.a.job.json"));
}

TEST_F(MoveCommands, RecordingsAndConsultationsMove) {
  vault_.write("Anna/Cardio/E1/Recordings/r.wav", "RIFF");
  vault_.write("Anna/Cardio/E1/Consultation_1/note.md", "n");
  json base = {{"patient", "Anna"},
               {"fromSpecialty", "Cardio"},
               {"fromEpisode", "E1"},
               {"toSpecialty", "Neuro"},
               {"toEpisode", "E9"}};
  // rec and con are copies of base, each with the one argument its command needs in addition.
  json rec = base;
  rec["filename"] = "r.wav";
  EXPECT_EQ(ok("move_recording", rec), v("Anna/Neuro/E9/Recordings/r.wav"));
  json con = base;
  con["consultation"] = "Consultation_1";
  EXPECT_EQ(ok("move_consultation", con), v("Anna/Neuro/E9/Consultation_1"));
  // A consultation is a folder, so its contents have to arrive with it.
  EXPECT_EQ(read("Anna/Neuro/E9/Consultation_1/note.md"), "n");
  // The same call again finds nothing, which proves that the first one moved the folder and did
  // not copy it.
  expect_err("move_consultation", con, "FileNotFound", "Source not found: " + v("Anna/Cardio/E1/Consultation_1"));
  con["consultation"] = "a\\b";
  expect_err("move_consultation", con, "ValidationError", "Consultation contains invalid path characters");
  con.erase("fromSpecialty");
  // These two commands have no fallback to the primary specialty: leaving out "fromSpecialty" is
  // an error here, unlike in move_report.
  EXPECT_FALSE(call("move_consultation", con).ok);
  rec.erase("fromSpecialty");
  EXPECT_FALSE(call("move_recording", rec).ok);
}

}  // namespace
}  // namespace mv::cases::test
