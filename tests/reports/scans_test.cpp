/*
 * Checks the scans that list unreleased reports and appointments across a vault, and the step that
 * adds company and deadline to the unreleased ones. The tests lay out small report files, run a
 * scan and compare the result as JSON text or short strings, so which files are chosen, their
 * order and their fields are all fixed. The last test compares the listing written in pieces with
 * the one built from collected entries.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "modules/reports/appointments.h"
#include "modules/reports/in_progress.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace mv::reports;

namespace {
// The ordered JSON type keeps keys as to_json added them, so the expected text also fixes the key
// order.
std::string dump(const std::vector<InProgressReport>& v) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (const auto& r : v) a.push_back(to_json(r));
  return a.dump();
}

// Pins the local time zone for the dates derived from created_at.
struct UtcZone {
  // tzset makes the C library take up the new value. Nothing restores the old zone, so it stays
  // for the rest of the process.
  UtcZone() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};
}  // namespace

TEST(InProgress, ListsReportsWithAStatus) {
  mv::test::TempDir t;
  // Without a status a report counts as released and is not listed.
  t.write("A/S/E/Reports/released.md", "---\ntitle: done\n---\n");
  t.write("A/S/E/Reports/b.md", "---\nstatus: ready_for_review\ntitle: T\ntype: letter\ncreated_at: 5\n---\n");
  t.write("A/S/E/Reports/a.md", "---\nstatus: failed\nerror: boom\n---\n");
  // The job file belongs to a.md beside it and is what makes that failed report retryable.
  t.write("A/S/E/Reports/.a.job.json", "{}");
  t.write("A/S/E/Reports/ab.md", "---\r\nstatus: generating\r\n---\r\n");
  // Three files that give no entry: the extension must be lower case, a status outside the "---"
  // fences is body text, and a repeated key makes the block invalid.
  t.write("A/S/E/Reports/x.MD", "---\nstatus: failed\n---\n");
  t.write("A/S/E/Reports/nofm.md", "status: failed\n");
  t.write("A/S/E/Reports/bad.md", "---\nstatus: failed\nstatus: failed\n---\n");
  // Reports goes before reports when both hold the same name, so this b.md is hidden while c.md is
  // listed. It takes a case-sensitive file system to keep the two folders apart.
  t.write("A/S/E/reports/b.md", "---\nstatus: failed\n---\n");
  t.write("A/S/E/reports/c.md", "---\nstatus: failed\n---\n");
  // The released r.md still claims its name: the failed one in reports stays hidden although the
  // first gives no entry.
  t.write("A/S/E/Reports/r.md", "---\ntitle: released here\n---\n");
  t.write("A/S/E/reports/r.md", "---\nstatus: failed\n---\n");
  t.write("B/S/E/Reports/a.md", "---\nstatus: generating\n---\n");
  // Person folders starting with "_" or "." are skipped. Below them a specialty is skipped for "_"
  // alone, so ".S" is walked.
  t.write("_meta/S/E/Reports/a.md", "---\nstatus: generating\n---\n");
  t.write(".trash/S/E/Reports/a.md", "---\nstatus: generating\n---\n");
  t.write("A/_cases/E/Reports/a.md", "---\nstatus: generating\n---\n");
  t.write("A/.S/any name/Reports/z.md", "---\nstatus: generating\n---\n");
  // Sorted by file name downwards, then by patient upwards: z, c, b, ab, a, with patient A's a.md
  // before B's.
  auto items = scan_unreleased_reports(t.path());
  EXPECT_EQ(
      dump(items),
      R"([{"patient":"A","specialty":".S","episode":"any name","filename":"z.md","status":"generating","can_retry":false},)"
      R"({"patient":"A","specialty":"S","episode":"E","filename":"c.md","status":"failed","can_retry":false},)"
      R"({"patient":"A","specialty":"S","episode":"E","filename":"b.md","status":"ready_for_review","title":"T","report_type":"letter","created_at":5,"can_retry":false},)"
      R"({"patient":"A","specialty":"S","episode":"E","filename":"ab.md","status":"generating","can_retry":false},)"
      R"({"patient":"A","specialty":"S","episode":"E","filename":"a.md","status":"failed","error":"boom","can_retry":true},)"
      R"({"patient":"B","specialty":"S","episode":"E","filename":"a.md","status":"generating","can_retry":false}])");
  fs::remove(t / "A/S/E/Reports/.a.job.json");
  // Entry 4 is patient A's a.md; with its job file gone it is still failed but can no longer be
  // retried.
  EXPECT_FALSE(scan_unreleased_reports(t.path())[4].can_retry);
  EXPECT_TRUE(scan_unreleased_reports(t / "missing").empty());
}

TEST(InProgress, AnnotationChoosesCompanyAndDeadline) {
  mv::test::TempDir t;
  std::vector<InProgressReport> items(4);
  items[0].patient = "Y";
  items[1].patient = "Inactive";
  items[2].patient = "None";
  items[3].patient = "Y";
  // Counts the lookups: four reports of three patients must load the links three times, once per
  // patient.
  int loads = 0;
  AnnotationSources sources;
  sources.person_companies = [&](const fs::path&,
                                 const std::string& p) -> std::optional<std::vector<CompanyLinkFacts>> {
    ++loads;
    // The employed link wins although it comes second. Its name matches the organisation in
    // another letter case, which supplies the service and the 24 hours.
    if (p == "Y") return std::vector<CompanyLinkFacts>{{"X", "professional", true}, {"ACME", "employed", true}};
    // With no active link the first one is still used. No organisation has its name, so the
    // service stays empty and the deadline is 48 hours.
    if (p == "Inactive")
      return std::vector<CompanyLinkFacts>{{"Unknown BV", "employed", false}, {"Z", "employed", false}};
    // No links at all leaves the company empty, and the deadline is again 48.
    return std::nullopt;
  };
  sources.organisations = [](const fs::path&) {
    return std::vector<OrganisationFacts>{{"Acme", true, std::string("ArboNed"), 24},
                                          {"arboned", false, std::nullopt, 24},
                                          {"Blank", true, std::string("  "), 48}};
  };
  annotate_in_progress_reports(t.path(), items, sources);
  EXPECT_EQ(loads, 3);
  EXPECT_EQ(items[0].company, "ACME");
  EXPECT_EQ(items[0].arbodienst, "ArboNed");
  EXPECT_EQ(items[0].deadline_hours, 24u);
  EXPECT_EQ(items[1].company, "Unknown BV");
  EXPECT_FALSE(items[1].arbodienst);
  EXPECT_EQ(items[1].deadline_hours, 48u);
  EXPECT_FALSE(items[2].company);
  EXPECT_EQ(items[2].deadline_hours, 48u);
  EXPECT_EQ(items[3].company, "ACME");
}

TEST(Appointments, SelectionDatesAndOrder) {
  UtcZone utc;
  mv::test::TempDir t;
  t.write("A/S/E/Reports/1.md", "---\nappointment_datetime: '  2024-05-01 10:00 '\ntitle: T\n---\n");
  t.write("A/S/E/Reports/2.md", "---\nappointment_datetime: 2024-05-01\nstatus: ready_for_review\n---\n");
  // A blank appointment counts as none, and a letter has no other source for a date, so it is left
  // out.
  t.write("A/S/E/Reports/3.md", "---\nappointment_datetime: '   '\ntype: letter\n---\n");
  // A consultation without an appointment can take its date from the file name, either from twelve
  // digits or from a leading 2024-03-02. The one named "x" has neither and is dropped.
  t.write("A/S/E/Reports/202404011230 Consultation.md", "---\ntype: consultation\n---\n");
  t.write("A/S/E/Reports/2024-03-02_09-00_consultation.md", "---\ntype: consultation\n---\n");
  t.write("A/S/E/Reports/x Consultation.md", "---\ntype: consultation\n---\n");
  // created_at goes before the name: 1700000000 is 22:13 UTC on 2023-11-14, so the year 2020 in
  // the name is ignored. In a zone two hours ahead it would already be the 15th.
  t.write("A/S/E/Reports/202001010000 c.md", "---\ntype: consultation\ncreated_at: 1700000000\n---\n");
  // Generating and failed reports are left out even when they have a date. The type is compared
  // with its case, so "Consultation" does not match.
  t.write("A/S/E/Reports/g.md", "---\ntype: consultation\nappointment_datetime: 2024-01-01\nstatus: generating\n---\n");
  t.write("A/S/E/Reports/f.md", "---\ntype: consultation\ncreated_at: 1\nstatus: failed\n---\n");
  t.write("A/S/E/Reports/C.md", "---\ntype: Consultation\ncreated_at: 1\n---\n");
  t.write("A/S/E/Reports/u.MD", "---\ntype: consultation\ncreated_at: 1\n---\n");
  t.write("A/S/E/notes.md", "---\ntype: consultation\ncreated_at: 1\n---\n");
  t.write("A/S/E/reports/1.md", "---\nappointment_datetime: 1999-01-01\n---\n");
  t.write("A/S/F/reports/1.md", "---\nappointment_datetime: 2024-05-01\n---\n");
  // The first ten bytes are "2024-", the two bytes of one letter, and "-01". They end between
  // characters, so they are taken as the date.
  t.write("A/S/E/Reports/2024-\xC3\xA9-01x.md", "---\ntype: consultation\n---\n");
  // Ten bytes that end inside a character give no date.
  t.write("A/S/E/Reports/2024-01-1\xC3\xA9x.md", "---\ntype: consultation\n---\n");
  t.write("_x/S/E/Reports/a.md", "---\nappointment_datetime: 2024-05-01\n---\n");
  t.write(".x/S/E/Reports/a.md", "---\nappointment_datetime: 2024-05-01\n---\n");
  t.write("A/_S/E/Reports/a.md", "---\nappointment_datetime: 2024-05-01\n---\n");
  auto items = collect_appointments(t.path());
  std::vector<std::string> seen;
  seen.reserve(items.size());
  // The "+" marks has_time, which is set for an appointment_datetime even when it holds a date
  // alone, as 2.md shows.
  for (const auto& e : items) seen.push_back(e.episode + "/" + e.filename + "=" + e.datetime + (e.has_time ? "+" : ""));
  // Ordered by the date as text: "2024-05-01" comes before "2024-05-01 10:00", equal dates keep
  // the walk order, E before F, and the accented letter's bytes sort after digits.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "E/202001010000 c.md=2023-11-14", "E/2024-03-02_09-00_consultation.md=2024-03-02",
                      "E/202404011230 Consultation.md=2024-04-01", "E/2.md=2024-05-01+", "F/1.md=2024-05-01+",
                      "E/1.md=2024-05-01 10:00+", "E/2024-\xC3\xA9-01x.md=2024-\xC3\xA9-01"}));
  EXPECT_EQ(
      to_json(items[5]).dump(),
      R"({"patient":"A","specialty":"S","episode":"E","filename":"1.md","datetime":"2024-05-01 10:00","has_time":true,"title":"T"})");
  EXPECT_TRUE(collect_appointments(t / "missing").empty());
}

// Long enough to be written in slices; many entries share a datetime across persons and
// episodes, and names need escaping.
TEST(Appointments, WrittenListingIsTheTextOfItsJsonValue) {
  mv::test::TempDir t;
  for (int p = 0; p < 6; ++p) {
    for (int i = 0; i < 900; ++i) {
      // The quote in the person's name and the tab in the title both need escaping in JSON. The
      // file number modulo 3 spreads the reports over three episodes.
      std::string where =
          "P\"" + std::to_string(p) + "/S/E" + std::to_string(i % 3) + "/Reports/" + std::to_string(i) + ".md";
      // Just four different dates occur, for example 2024-05-03 for i = 1 and p = 0, so the order
      // among equal dates is tested heavily.
      t.write(where, "---\nappointment_datetime: 2024-05-0" + std::to_string((i * 7 + p) % 4) + "\ntitle: \"T\\t" +
                         std::to_string(i) + "\"\n---\n");
    }
  }
  auto items = collect_appointments(t.path(), 4);
  ASSERT_EQ(items.size(), 5400u);
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (const auto& e : items) a.push_back(to_json(e));
  std::string written;
  // Where one piece ends and the next begins is left open; the joined text is what counts.
  for (const auto& piece : write_appointments(t.path(), 4)) written += piece;
  // Parsing into the plain JSON type sorts the keys by name, which is the order the written
  // listing uses, unlike to_json.
  EXPECT_EQ(written, nlohmann::json::parse(a.dump()).dump());
  std::string none;
  for (const auto& piece : write_appointments(t / "missing")) none += piece;
  EXPECT_EQ(none, "[]");
}
