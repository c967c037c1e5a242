/*
 * Builds small vaults in a temporary folder and checks what the report readers return from them:
 * the listing of an episode's reports, the text of its latest consultation, and the dossier
 * entries for a file, an episode, a specialty or a person. Each test writes its files first and
 * then calls the reader on the same root, so later writes change what the next call sees. Both
 * folder spellings, "Reports" and "reports", are read, and the tests rely on a file system that
 * keeps the two apart.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "modules/reports/dossier.h"
#include "modules/reports/episode_reports.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::core::ErrorKind;
using namespace mv::reports;

TEST(EpisodeListing, ReportsOfBothFoldersOnce) {
  mv::test::TempDir t;
  t.write("P/S/E/Reports/b.md", "---\nstatus: failed\nerror: boom\nlimitations: []\ntype: letter\n---\n");
  t.write("P/S/E/Reports/a.md", "---\ntitle: [broken\n---\n");
  t.write("P/S/E/Reports/ab.md", "---\nhours_limitation:\n  applies: true\n  hours_per_day: 0.1\n---\n");
  t.write("P/S/E/Reports/.b.job.json", "{}");
  t.write("P/S/E/Reports/x.md.bak", "");
  t.write("P/S/E/Reports/y.MD", "");
  t.write("P/S/E/reports/b.md", "---\ntype: hidden by Reports\n---\n");
  t.write("P/S/E/reports/c.md", "no front matter");
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& m : list_episode_reports(t.path(), "P", "S", "E")) out.push_back(mv::core::to_json_value(m));
  // The two folders are merged into one list ordered by file name, and for b.md, present in both,
  // the one in "Reports" wins. Broken front matter costs a.md its fields but not its place, and an
  // empty limitations list stays as [] instead of vanishing.
  EXPECT_EQ(out.dump(),
            R"([{"filename":"a.md"},{"filename":"ab.md","hours_limitation":{"applies":true,"hours_per_day":0.1}},)"
            R"({"filename":"b.md","report_type":"letter","status":"failed","error":"boom","limitations":[]},)"
            R"({"filename":"c.md"}])");
  EXPECT_TRUE(list_episode_reports(t.path(), "P", "S", "None").empty());
}

TEST(LatestConsultation, GreatestNameWinsAndJobFilesNeverDo) {
  mv::test::TempDir t;
  auto latest = [&] { return latest_consultation_context(t.path(), "P", "S", "E"); };
  EXPECT_FALSE(latest().value());
  t.write("P/S/E/Reports/202401011000 Consultation.md", "---\nx: 1\n---\nold\n## Doctor's Opinion\nold opinion");
  // Names are compared across both folders, so 202402... in "reports" beats 202401... in
  // "Reports". Without the opinion heading the whole text is returned, front matter included.
  t.write("P/S/E/reports/202402011000 Consultation.md", "---\nx: 1\n---\nno heading");
  EXPECT_EQ(*latest().value(), "---\nx: 1\n---\nno heading");
  // With the heading present the answer starts at it: "intro" is dropped and the final newline
  // stays.
  t.write("P/S/E/Reports/202403011000 Consultation.md", "intro\n## Doctor's Opinion\nnew opinion\n");
  EXPECT_EQ(*latest().value(), "## Doctor's Opinion\nnew opinion\n");
  // A job file left under a greater name is hidden and never chosen.
  t.write("P/S/E/Reports/.~z consultation.job.json", "{\"prompt\": \"secret\"}");
  EXPECT_EQ(*latest().value(), "## Doctor's Opinion\nnew opinion\n");
  // "C" sorts after the digits, so this name beats every dated one, and the extension does not
  // rule it out. Its two bytes are not UTF-8, so the call fails instead of falling back to an
  // older consultation.
  t.write("P/S/E/Reports/Consultation scan.pdf", "\xff\xfe");
  auto r = latest();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::FileReadError);
}

TEST(Dossier, ModesHeadersAndReferences) {
  mv::test::TempDir t;
  t.write("P/S/E/Reports/a.md", "---\ntype: medical_history\nauthor_name: '   '\n---\n\n  history  \n");
  t.write("P/S/E/Reports/b.md", "---\ntype: clinical_correspondence\n---\nletter");
  t.write("P/S/E/reports/a.md", "hidden by Reports");
  t.write("P/S/E/reports/c.md", "\n plain \n");
  t.write("P/S/E/Reports/notes.MD", "not taken");
  t.write("P/S/E/Reports/.x.md", "---\ntype: medical_history\nauthor_name: Dr A\n---\nhidden but taken");
  // Of the three references S2 / B alone adds entries: ".." is no usable folder name and "Missing"
  // does not exist. Neither makes the build fail.
  t.write("P/S/E/episode.md",
          "---\nfirst_sick_day_date: ''\nis_preventative: true\npatient_info: ''\nreferences:\n"
          "- specialty: S2\n  episode: B\n- specialty: ..\n  episode: x\n- specialty: S2\n  episode: Missing\n"
          "created_at: 1\nupdated_at: 1\n---\n\n");
  t.write("P/S2/B/Reports/r.md",
          "---\ntype: clinical_correspondence\nauthor_specialty: S\nauthor_name: Dr B\n---\nref");
  t.write("P/S2/B/Reports/m.md", "---\ntype: medical_history\n---\nmh");
  t.write("P/S3/C/Reports/bad.md", "\xff");
  t.write("P/_cases/X/Reports/z.md", "never");

  auto paths = [](const std::vector<DossierEntry>& v) {
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(e.path + "=" + e.content);
    return out;
  };
  auto one = build_dossier_context(t.path(), "P", "S", "E", "a.md", true);
  ASSERT_TRUE(one);
  // The blank author name leaves no dash in the header, and the body is trimmed once its front
  // matter is taken off. The file c.md, which has none, keeps its outer white space below.
  EXPECT_EQ(paths(*one), (std::vector<std::string>{"P/S/E/Reports/a.md=[Medical history]\n\nhistory"}));
  EXPECT_EQ(build_dossier_context(t.path(), "P", "S", "E", "zz.md", true).error().kind(), ErrorKind::ReportNotFound);

  auto episode = build_dossier_context(t.path(), "P", "S", "E", std::nullopt, true);
  ASSERT_TRUE(episode) << episode.error().text();
  // The last text is one string on two lines.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  EXPECT_EQ(paths(*episode),
            (std::vector<std::string>{"P/S/E/Reports/.x.md=[Medical history \xE2\x80\x94 Dr A]\n\nhidden but taken",
                                      "P/S/E/Reports/a.md=[Medical history]\n\nhistory",
                                      "P/S/E/Reports/b.md=[Clinical correspondence from external author]\n\nletter",
                                      "P/S/E/reports/c.md=\n plain \n",
                                      "P/S2/B/Reports/m.md=[Referenced episode: S2 / B]\n\n[Medical history]\n\nmh",
                                      "P/S2/B/Reports/r.md=[Referenced episode: S2 / B]\n\n[Clinical correspondence "
                                      "from S \xE2\x80\x94 Dr B]\n\nref"}));
  // NOLINTEND(bugprone-suspicious-missing-comma)
  auto no_refs = build_dossier_context(t.path(), "P", "S", "E", std::nullopt, false);
  EXPECT_EQ(no_refs->size(), 4u);

  auto specialty = build_dossier_context(t.path(), "P", "S", std::nullopt, std::nullopt, true);
  ASSERT_TRUE(specialty) << specialty.error().text();
  // Four reports lie in S/E and the fifth is r.md, filed under S2 / B but written by an author of
  // specialty S. Its neighbour m.md names no author specialty and stays out.
  EXPECT_EQ(specialty->size(), 5u);
  EXPECT_EQ(specialty->back().content,
            "[Filed under: S2 / B]\n\n[Clinical correspondence from S \xE2\x80\x94 Dr B]\n\nref");
  auto elsewhere = build_dossier_context(t.path(), "P", "Nope", std::nullopt, std::nullopt, true);
  ASSERT_TRUE(elsewhere);
  EXPECT_TRUE(elsewhere->empty());

  auto person = build_dossier_context(t.path(), "P", std::nullopt, "ignored", std::nullopt, true);
  ASSERT_FALSE(person);  // S3/C holds a file that is not UTF-8
  EXPECT_EQ(person.error().kind(), ErrorKind::FileReadError);
  fs::remove(t / "P/S3/C/Reports/bad.md");
  person = build_dossier_context(t.path(), "P", std::nullopt, std::nullopt, std::nullopt, true);
  ASSERT_TRUE(person);
  // Four reports of S/E and two of S2/B make six, so z.md under "_cases" is not counted. One
  // unreadable file had failed the whole build, which is why bad.md is removed first.
  EXPECT_EQ(person->size(), 6u);
  EXPECT_TRUE(build_dossier_context(t.path(), "Nobody", std::nullopt, std::nullopt, std::nullopt, true)->empty());
  EXPECT_TRUE(mv::core::to_json_value(person->front()).dump().starts_with(R"({"path":")"));
}
