/*
 * Checks the functions that change a report file in place: its status, body, appointment, work
 * capacity and episode line. A test writes raw report text into a temporary vault, calls a rewrite
 * with the patient, specialty, episode and file name, then reads the file back. The comparisons
 * are mostly on the exact text, so key order, blank lines and line endings are part of what is
 * fixed here. The last test runs two kinds of rewrite on one file from several threads.
 */
#include <gtest/gtest.h>

#include "core/clock.h"

#include <filesystem>
#include <thread>
#include <vector>

#include "modules/reports/layout.h"
#include "modules/reports/report_rewrite.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::core::ErrorKind;
using namespace mv::reports;

namespace {
// Has to agree with the "P", "S" and "E" passed to the rewrites. File names are appended as plain
// strings, so the closing slash is needed.
constexpr const char* kDir = "P/S/E/Reports/";

struct Vault {
  mv::test::TempDir t;
  fs::path put(const std::string& name, const std::string& text) { return t.write(kDir + name, text); }
  std::string get(const std::string& name) { return mv::test::read_file(t / (kDir + name)); }
  std::string now() { return std::to_string(mv::core::unix_seconds_now()); }
};

// The text with "updated_at: <digits>" made stable for comparisons.
std::string stable(std::string s) {
  // Replaces just the value, so the key's place among the others is still compared: "updated_at:
  // 1714" becomes "updated_at: N". Text without the key comes back unchanged, which lets a
  // comparison show that no timestamp was added.
  auto at = s.find("updated_at: ");
  if (at == std::string::npos) return s;
  auto end = s.find('\n', at);
  return s.replace(at, end - at, "updated_at: N");
}
}  // namespace

// A status of nullopt removes the key. Of type, status, title, updated_at the last moves into the
// second place, leaving type, updated_at, title, with the timestamp renewed. The three blank lines
// before the body shrink to one.
TEST(StatusRewrite, ReleaseMovesTheLastKeyIntoTheRemovedPlace) {
  Vault v;
  v.put("r.md", "---\ntype: consultation\nstatus: ready_for_review\ntitle: T\nupdated_at: 1\n---\n\n\n\nBody\n");
  auto r =
      update_report_status(v.t.path(), "P", "S", "E", "r.md", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_TRUE(r);
  // False says the front matter could be parsed and was updated; true reports a block that could
  // not be parsed.
  EXPECT_FALSE(*r);
  EXPECT_EQ(stable(v.get("r.md")), "---\ntype: consultation\nupdated_at: N\ntitle: T\n---\n\nBody\n");
}

TEST(StatusRewrite, FailThenRetryAndProvenance) {
  Vault v;
  v.put("r.md", "---\nstatus: generating\nmodule: m\nprompt_hash: h\nmodel_profile: p\n---\n\n");
  // The body is empty, so failing drops the provenance. From status, module, prompt_hash,
  // model_profile, error, updated_at, taking out module brings updated_at to second place, taking
  // out prompt_hash brings error to third, and model_profile is then last.
  ASSERT_TRUE(update_report_status(v.t.path(), "P", "S", "E", "r.md", ReportStatus::Failed, "boom", std::nullopt,
                                   std::nullopt));
  // Removing the provenance swaps the last keys into the freed places.
  EXPECT_EQ(stable(v.get("r.md")), "---\nstatus: failed\nupdated_at: N\nerror: boom\n---\n\n");
  // Passing no error text removes the old error, so a retried report does not still show "boom".
  ASSERT_TRUE(update_report_status(v.t.path(), "P", "S", "E", "r.md", ReportStatus::Generating, std::nullopt,
                                   std::nullopt, std::nullopt));
  EXPECT_EQ(stable(v.get("r.md")), "---\nstatus: generating\nupdated_at: N\n---\n\n");
  // The new provenance keys are appended after the existing ones, and the given string becomes the
  // body after one blank line.
  ASSERT_TRUE(update_report_status(v.t.path(), "P", "S", "E", "r.md", ReportStatus::ReadyForReview, std::nullopt,
                                   std::string("Generated\n"), Provenance{"mod", "hash", "prof"}));
  EXPECT_EQ(stable(v.get("r.md")),
            "---\nstatus: ready_for_review\nupdated_at: N\nmodule: mod\nprompt_hash: hash\nmodel_profile: prof\n---\n\n"
            "Generated\n");
  // A failed generation that left text keeps its provenance.
  ASSERT_TRUE(update_report_status(v.t.path(), "P", "S", "E", "r.md", ReportStatus::Failed, "late", std::nullopt,
                                   std::nullopt));
  EXPECT_NE(v.get("r.md").find("module: mod"), std::string::npos);
}

// Without front matter the whole text counts as body and keeps its own leading line break. With
// the blank line added after the new block, two blank lines precede "old text".
TEST(StatusRewrite, FileWithoutFrontmatterGainsOne) {
  Vault v;
  v.put("r.md", "\nold text\n");
  ASSERT_TRUE(
      update_report_status(v.t.path(), "P", "S", "E", "r.md", ReportStatus::Failed, "why", std::nullopt, std::nullopt));
  EXPECT_EQ(stable(v.get("r.md")), "---\nstatus: failed\nerror: why\nupdated_at: N\n---\n\n\nold text\n");
}

// The block keeps its inner CR LF, while the fences are written with LF and the line breaks at its
// end are dropped. The status stays "generating" although ready_for_review was asked for, yet the
// body is replaced.
TEST(StatusRewrite, UnparseableFrontmatterIsKeptAndTheBodyStillWritten) {
  Vault v;
  v.put("r.md", "---\r\ntitle: [unclosed\r\nstatus: generating\r\n\r\n---\r\nold\r\n");
  // Google Test allows one stderr capture at a time, so this one is ended before the assertions
  // and before the loop below starts its own.
  testing::internal::CaptureStderr();
  auto r = update_report_status(v.t.path(), "P", "S", "E", "r.md", ReportStatus::ReadyForReview, std::nullopt,
                                std::string("new body"), Provenance{"m", "h", "p"});
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r);
  EXPECT_TRUE(*r);
  EXPECT_EQ(v.get("r.md"), "---\ntitle: [unclosed\r\nstatus: generating\n---\n\nnew body");
  EXPECT_TRUE(err.starts_with("update_report_status: frontmatter of ")) << err;
  EXPECT_NE(err.find("; preserving it verbatim and skipping the status update"), std::string::npos);
  // Turns the flag returned by the update into an error whose text begins with the caller's
  // phrase; a false flag gives success.
  auto e = frontmatter_unparseable_error(*r, "Cannot release this report");
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().kind(), ErrorKind::FileWriteError);
  EXPECT_EQ(e.error().text(),
            "Cannot release this report: this report's YAML frontmatter could not be parsed, so its status was left "
            "unchanged. Nothing was lost \xE2\x80\x94 repair the frontmatter block in the file and try again.");
  EXPECT_TRUE(frontmatter_unparseable_error(false, "x"));
  // Both blocks are valid YAML but a list and a scalar, not a mapping, so they hold no keys to
  // update and count as unparseable.
  for (const char* fm : {"- a\n", "just a scalar\n"}) {
    v.put("s.md", std::string("---\n") + fm + "---\n\nb");
    testing::internal::CaptureStderr();
    auto s =
        update_report_status(v.t.path(), "P", "S", "E", "s.md", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(s);
    EXPECT_TRUE(*s) << fm;
  }
  EXPECT_EQ(
      update_report_status(v.t.path(), "P", "S", "E", "none.md", std::nullopt, std::nullopt, std::nullopt, std::nullopt)
          .error()
          .kind(),
      ErrorKind::ReportNotFound);
}

TEST(BodyRewrite, ReplaceKeepsFrontmatter) {
  Vault v;
  v.put("a.md", "---\ntitle: T\n---\n\nold");
  v.put("b.md", "no front matter");
  v.put("c.md", "---\ntitle: [x\n---\nold");
  // The body is taken as given: its two leading line breaks stay, after the blank line that
  // separates it from the front matter.
  ASSERT_TRUE(replace_report_body(v.t.path(), "P", "S", "E", "a.md", "\n\nnew"));
  EXPECT_EQ(stable(v.get("a.md")), "---\ntitle: T\nupdated_at: N\n---\n\n\n\nnew");
  // With no front matter the new body becomes the whole file; no block and no timestamp are added.
  ASSERT_TRUE(replace_report_body(v.t.path(), "P", "S", "E", "b.md", "new"));
  EXPECT_EQ(v.get("b.md"), "new");
  // A block that cannot be parsed is carried over as it stands, so it gains no updated_at either.
  ASSERT_TRUE(replace_report_body(v.t.path(), "P", "S", "E", "c.md", "new"));
  EXPECT_EQ(v.get("c.md"), "---\ntitle: [x\n---\n\nnew");
}

TEST(AppointmentRewrite, TrimsRemovesAndRefusesBrokenYaml) {
  Vault v;
  v.put("a.md", "---\ntitle: T\n---\n\n\n\nBody");
  ASSERT_TRUE(update_report_appointment(v.t.path(), "P", "S", "E", "a.md", std::string("  2024-05-01 10:00 ")));
  EXPECT_EQ(stable(v.get("a.md")), "---\ntitle: T\nappointment_datetime: 2024-05-01 10:00\nupdated_at: N\n---\n\nBody");
  // A value of white space alone counts as no appointment and removes the key.
  ASSERT_TRUE(update_report_appointment(v.t.path(), "P", "S", "E", "a.md", std::string("   ")));
  EXPECT_EQ(stable(v.get("a.md")), "---\ntitle: T\nupdated_at: N\n---\n\nBody");
  // Unlike the status update, which writes the body and keeps the block, this call fails on broken
  // YAML and leaves the file as it was.
  v.put("b.md", "---\ntitle: [x\n---\n\nBody");
  auto r = update_report_appointment(v.t.path(), "P", "S", "E", "b.md", std::string("x"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::FileReadError);
  EXPECT_TRUE(r.error().text().starts_with("Report frontmatter could not be parsed; refusing to rewrite it: "));
  EXPECT_EQ(v.get("b.md"), "---\ntitle: [x\n---\n\nBody");
}

TEST(WorkCapacityRewrite, WritesRecordsInFieldOrder) {
  Vault v;
  v.put("a.md", "---\ntitle: T\nlimitations:\n- description: old\n---\n\nBody");
  // The float 0.1f is written as the double it widens to, 0.10000000149011612, and narrows back to
  // the same float. That is why the comparison after reading back can be exact.
  HoursLimitation h{true, 0.1f, std::nullopt, std::string("rest")};
  WorkResumption w{{{"week 1", 4.0f, std::nullopt}}, 8.0f, std::nullopt};
  // The empty list removes the old limitations. " mod " is trimmed, the blank string after it
  // writes no key, and unset optional fields are left out of the records.
  ASSERT_TRUE(write_work_capacity(v.t.path(), "P", "S", "E", "a.md", h, w, {}, "2024-01-01", std::string(" mod "),
                                  std::string("  "), std::nullopt));
  EXPECT_EQ(stable(v.get("a.md")),
            "---\ntitle: T\nwork_resumption:\n  schedule:\n  - day: week 1\n    hours: 4.0\n  full_day_hours: 8.0\n"
            "hours_limitation:\n  applies: true\n  hours_per_day: 0.10000000149011612\n  reason: rest\n"
            "work_capacity_parsed_at: 2024-01-01\nwork_capacity_module: mod\nupdated_at: N\n---\n\nBody");
  ReportFrontmatter back = parse_report_frontmatter(v.t / (std::string(kDir) + "a.md"));
  EXPECT_EQ(back.hours_limitation, h);
  EXPECT_EQ(back.work_resumption, w);
}

TEST(Retag, RewritesEpisodeLinesOfMarkdownReportsOnly) {
  Vault v;
  v.put("a.md", "---\r\nepisode: Old\r\ntitle: x\r\n---\r\nbody");
  v.put("b.md", "---\ntitle: no episode\n---\n\nbody");
  v.put("c.MD", "---\nepisode: Old\n---\n");
  v.put("d.md", "no front matter");
  v.t.write("P/S/E/reports/e.md", "---\nepisode: Old\n---\n\nx");
  // The new name contains ": ", which YAML would read as a key and value, so it has to be written
  // in quotes. Files without an episode line, without front matter or with the extension ".MD"
  // keep their bytes, while both Reports and reports are covered.
  ASSERT_TRUE(retag_episode_reports(v.t.path(), "P", "S", "E", "New: closed"));
  EXPECT_EQ(v.get("a.md"), "---\nepisode: 'New: closed'\ntitle: x\n---\n\nbody");
  EXPECT_EQ(v.get("b.md"), "---\ntitle: no episode\n---\n\nbody");
  EXPECT_EQ(v.get("c.MD"), "---\nepisode: Old\n---\n");
  EXPECT_EQ(v.get("d.md"), "no front matter");
  EXPECT_EQ(mv::test::read_file(v.t / "P/S/E/reports/e.md"), "---\nepisode: 'New: closed'\n---\n\nx");
  // An episode without a folder has nothing to retag and counts as success.
  EXPECT_TRUE(retag_episode_reports(v.t.path(), "P", "S", "Nothing", "x"));
}

// A rewrite reads the whole file and writes it back, so one working from a stale copy would drop
// the other's key. Four threads set the appointment and four the work capacity, ten times each;
// both keys and the title must be there at the end.
TEST(Rewrites, OverlappingRewritesOfOneReportLoseNothing) {
  Vault v;
  v.put("r.md", "---\ntitle: T\n---\n\nBody");
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 10; ++k) {
        // The modulo keeps the day to one digit: k runs from 0 to 9, giving 01 to 09 and then 01
        // again.
        if (i % 2)
          (void)update_report_appointment(v.t.path(), "P", "S", "E", "r.md",
                                          std::string("2024-01-0") + char('1' + k % 9));
        else
          (void)write_work_capacity(v.t.path(), "P", "S", "E", "r.md", HoursLimitation{true}, std::nullopt, {}, "x",
                                    std::nullopt, std::nullopt, std::nullopt);
      }
    });
  // The threads use the vault by reference, so they must end before the file is read and the vault
  // is destroyed.
  for (auto& t : threads) t.join();
  ReportFrontmatter fm = parse_report_frontmatter(v.t / (std::string(kDir) + "r.md"));
  EXPECT_EQ(fm.title, "T");
  EXPECT_TRUE(fm.appointment_datetime);
  EXPECT_TRUE(fm.hours_limitation);
}
