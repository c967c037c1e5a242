/*
 * Covers reading report front matter into a ReportFrontmatter and writing its nested records as
 * YAML and JSON. The reader reports no errors: input it can't accept gives a default record, so
 * the tests compare against ReportFrontmatter{}. The last test sends a value through the writer
 * and back through the reader to show that nothing is lost.
 */
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "modules/reports/report_frontmatter.h"
#include "support/temp_dir.h"

using namespace mv::reports;

TEST(ReportFrontmatter, TolerantReaderCases) {
  // The empty flag means the whole record was dropped, not just the faulty field: an unknown
  // status also loses the valid title beside it. Rows expected to be kept must set at least one
  // field, since an accepted but blank record would look the same as a rejected one.
  struct Case {
    const char* name;
    const char* text;
    bool empty;
  } cases[] = {
      {"empty file", "", true},
      {"no opening line", "title: x\n---\n", true},
      {"unknown status", "---\nstatus: released\ntitle: t\n---\n", true},
      {"status case", "---\nstatus: Generating\n---\n", true},
      {"quoted created_at", "---\ncreated_at: '12'\n---\n", true},
      {"duplicate key", "---\ntitle: a\ntitle: b\n---\n", true},
      {"duplicate nested key", "---\nhours_limitation:\n  applies: true\n  applies: false\n---\n", true},
      {"empty hours mapping", "---\nhours_limitation: {}\n---\n", true},
      {"day without hours", "---\nwork_resumption:\n  schedule:\n  - day: mon\n---\n", true},
      {"sequence front matter", "---\n- a\n- b\n---\n", true},
      {"text as mapping", "---\ntitle:\n  a: 1\n---\n", true},
      {"malformed yaml", "---\ntitle: [oops\n---\n", true},
      {"unknown keys of any kind", "---\nid: 12\nmodel_profile: {a: [1, 2]}\ntitle: t\n---\n", false},
      {"status null", "---\nstatus:\ntitle: t\n---\n", false},
      {"hours by position", "---\nhours_limitation: [true, 4]\n---\n", true},
      {"quoted hours", "---\nhours_limitation:\n  applies: true\n  hours_per_day: '4'\n---\n", true},
      {"schedule null", "---\nwork_resumption:\n  schedule: ~\n  reason: r\n---\n", false},
  };
  for (const auto& c : cases) {
    ReportFrontmatter fm = report_frontmatter_of_text(c.text);
    EXPECT_EQ(fm == ReportFrontmatter{}, c.empty) << c.name;
  }
}

TEST(ReportFrontmatter, FieldsAreRead) {
  // A byte order mark, a blank line and CRLF endings are all accepted before and around the
  // markers. The unquoted 2024 is still read as text for the title.
  ReportFrontmatter fm = report_frontmatter_of_text(
      "\xEF\xBB\xBF\r\n---\r\nstatus: generating\r\ntitle: 2024\r\ncreated_at: 1700000000\r\ntype: ~\r\n"
      "hours_limitation:\r\n  applies: false\r\nwork_resumption:\r\n  full_day_hours: 8\r\n"
      "limitations: []\r\n---\r\nbody");
  EXPECT_EQ(fm.status, ReportStatus::Generating);
  EXPECT_EQ(fm.title, "2024");
  EXPECT_EQ(fm.created_at, 1700000000u);
  EXPECT_FALSE(fm.type);
  ASSERT_TRUE(fm.hours_limitation);
  EXPECT_FALSE(fm.hours_limitation->applies);
  EXPECT_FALSE(fm.hours_limitation->hours_per_day);
  ASSERT_TRUE(fm.work_resumption);
  EXPECT_TRUE(fm.work_resumption->schedule.empty());
  EXPECT_EQ(fm.work_resumption->full_day_hours, 8.0f);
  // An empty list is kept as present but empty, which differs from a missing key.
  ASSERT_TRUE(fm.limitations);
  EXPECT_TRUE(fm.limitations->empty());
}

TEST(ReportFrontmatter, MissingOrUnreadableFileGivesEmptyRecord) {
  mv::test::TempDir t;
  EXPECT_EQ(parse_report_frontmatter(t / "nope.md"), ReportFrontmatter{});
  // The front matter is valid, but one invalid byte in the body discards the record.
  auto bad = t.write("bad.md", "---\nstatus: failed\n---\n\xff");
  EXPECT_EQ(parse_report_frontmatter(bad), ReportFrontmatter{});
  auto good = t.write("good.md", "---\nstatus: failed\nerror: boom\n---\n");
  EXPECT_EQ(parse_report_frontmatter(good).error, "boom");
}

TEST(ReportFrontmatter, NumbersInTheirTwoWrittenForms) {
  using mv::core::to_json_value;
  using mv::core::to_yaml_text;
  HoursLimitation h{true, 0.1f, 4.0f, std::nullopt};
  // YAML writes the float widened to double, so 0.1f shows its full digits, while JSON uses the
  // short form 0.1. Unset optional fields are left out of both.
  EXPECT_EQ(to_yaml_text(h), "applies: true\nhours_per_day: 0.10000000149011612\nhours_per_week: 4.0\n");
  EXPECT_EQ(to_json_value(h).dump(), R"({"applies":true,"hours_per_day":0.1,"hours_per_week":4.0})");
  HoursLimitation odd{false, 2.5f, -std::numeric_limits<float>::infinity(), std::nullopt};
  EXPECT_EQ(to_yaml_text(odd), "applies: false\nhours_per_day: 2.5\nhours_per_week: -.inf\n");
  WorkResumption w{{{"mon", std::numeric_limits<float>::quiet_NaN(), std::nullopt}}, std::nullopt, "r"};
  // JSON has no NaN, so the hours become null; an empty schedule is omitted altogether, as the
  // next check shows.
  EXPECT_EQ(to_json_value(w).dump(), R"({"schedule":[{"day":"mon","hours":null}],"reason":"r"})");
  EXPECT_EQ(to_json_value(WorkResumption{}).dump(), "{}");
  ReportFrontmatter back =
      report_frontmatter_of_text("---\n" + *to_yaml_text(ReportFrontmatter{.hours_limitation = h}) + "---\n");
  // Exact equality holds because the long YAML digits narrow back to the same float.
  EXPECT_EQ(back.hours_limitation, h);
}
