/*
 * Pins down how a new report gets its file name, front matter and place in the
 * person/specialty/episode/Reports folder. The naming functions are checked first, then
 * create_report_file_at writes into a temporary vault. All tests pass in the same fixed time, so
 * repeated creations ask for the same name and the collision numbers can be predicted, one after
 * another or across threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "modules/reports/report_create.h"
#include "modules/reports/report_frontmatter.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::core::ErrorKind;
using namespace mv::reports;

namespace {
// std::tm counts years from 1900 and months from zero, so 2024 and 3 are stored as 124 and 2.
std::tm at(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  return tm;
}
NewReport report(std::string type) {
  NewReport r;
  r.id = "report_1";
  r.report_type = std::move(type);
  r.title = "T";
  r.patient = "P";
  r.specialty = "S";
  r.episode = "E";
  r.created_at = r.updated_at = 1700000000;
  return r;
}
}  // namespace

TEST(ReportNaming, FileNameRules) {
  const std::tm now = at(2024, 3, 9, 14, 5);
  // In these rows a date enters the name when dropping its dashes leaves eight digits, in the
  // order written: 01-02-2024 gives 01022024, while 2024-2-1 leaves six and the date of now is
  // used. The time part comes from now.
  struct Case {
    const char* type;
    std::optional<std::string> date;
    std::optional<std::string> display;
    const char* name;
    const char* formatted;
  } cases[] = {
      {"consultation", "2024-02-01", "ignored", "202402011405 Consultation.md", "2024-02-01 14:05"},
      {"consultation", "01-02-2024", std::nullopt, "010220241405 Consultation.md", "01-02-2024 14:05"},
      {"consultation", "20240201", std::nullopt, "202402011405 Consultation.md", "20240201 14:05"},
      {"consultation", "2024-2-1", std::nullopt, "202403091405 Consultation.md", "2024-2-1 14:05"},
      {"consultation", "2024-02-01 10:30", std::nullopt, "202403091405 Consultation.md", "2024-02-01 10:30 14:05"},
      {"consultation", "", std::nullopt, "202403091405 Consultation.md", " 14:05"},
      {"consultation", std::nullopt, std::nullopt, "202403091405 Consultation.md", "2024-03-09 14:05"},
      {"Consultation", "2024-02-01", "  Brief  ", "202402011405 Brief.md", "2024-02-01 14:05"},
      {"letter", std::nullopt, "x.md", "202403091405 x.md.md", "2024-03-09 14:05"},
      {"letter", "2024-02-01", " \t ", "2024-03-09_14-05_letter.md", "2024-02-01 14:05"},
  };
  for (const auto& c : cases) {
    NewReport r = report(c.type);
    r.report_date = c.date;
    r.display_filename = c.display;
    // The display name is ignored for the exact type consultation but used, trimmed, for
    // Consultation. A blank one falls through to the underscore pattern, which takes the date of
    // now even though that row has a report date.
    EXPECT_EQ(first_report_filename(r, now), c.name) << c.type << " " << c.date.value_or("-");
    // The given date is copied unchecked before the time, so an empty string leaves a leading
    // space, while a missing date becomes that of now.
    EXPECT_EQ(report_date_formatted(r, now), c.formatted);
  }
}

TEST(ReportCreation, WritesFrontmatterAndBodyAndCountsUp) {
  mv::test::TempDir t;
  const std::tm now = at(2024, 3, 9, 14, 5);
  NewReport r = report("letter");
  // An all-digit id must be written in quotes, or YAML readers could take it for a number.
  r.id = "12345";
  r.title = "";
  r.body = "\n\nBody starts after blanks\n";
  r.display_filename = "Brief.md";
  r.recording = "rec.webm";
  r.status = ReportStatus::Generating;
  auto first = create_report_file_at(t.path(), r, now);
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_EQ(*first, "202403091405 Brief.md.md");
  EXPECT_EQ(mv::test::read_file(t / "P/S/E/Reports" / *first),
            "---\nid: '12345'\ntype: letter\ntitle: ''\npatient: P\nspecialty: S\nepisode: E\ncreated_at: 1700000000\n"
            "updated_at: 1700000000\ndate_formatted: 2024-03-09 14:05\nrecording: rec.webm\nstatus: generating\n---\n\n"
            "\n\nBody starts after blanks\n");
  fs::create_directories(t / "P/S/E/Reports/202403091405 Brief (3).md");  // a folder takes the name too
  // Collision numbers start at 2, and the doubled .md shrinks to one. The folder occupies number
  // 3, so the next creation gets 4.
  EXPECT_EQ(*create_report_file_at(t.path(), r, now), "202403091405 Brief (2).md");
  EXPECT_EQ(*create_report_file_at(t.path(), r, now), "202403091405 Brief (4).md");
  EXPECT_FALSE(fs::exists(t / "P/S/E/reports"));
  for (const auto& e : fs::directory_iterator(t / "P/S/E/Reports"))
    EXPECT_FALSE(e.path().filename().native().ends_with(".tmp")) << e.path();
}

TEST(ReportCreation, RefusedNamesAndFolderErrors) {
  mv::test::TempDir t;
  const std::tm now = at(2024, 3, 9, 14, 5);
  NewReport r = report("a/b");
  auto bad = create_report_file_at(t.path(), r, now);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), ErrorKind::ValidationError);
  EXPECT_EQ(bad.error().text(), "Filename contains invalid path characters");
  // The folder is made even though the name is refused, so a failed creation can leave it behind.
  EXPECT_TRUE(fs::is_directory(t / "P/S/E/Reports"));
  t.write("Q", "a file where a person folder should be");
  NewReport q = report("letter");
  q.patient = "Q";
  auto blocked = create_report_file_at(t.path(), q, now);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind(), ErrorKind::FileReadError);
}

TEST(ReportCreation, ConcurrentCreationsOfOneNameNeverReplaceEachOther) {
  mv::test::TempDir t;
  const std::tm now = at(2024, 3, 9, 14, 5);
  constexpr int kCount = 16;
  // Sized before the threads start, so each one writes its own slot without a lock; the joins come
  // before the first read.
  std::vector<std::string> names(kCount);
  std::vector<std::thread> threads;
  threads.reserve(kCount);
  for (int i = 0; i < kCount; ++i)
    threads.emplace_back([&, i] {
      NewReport r = report("consultation");
      r.body = "body " + std::to_string(i);
      auto n = create_report_file_at(t.path(), r, now);
      names[i] = n ? *n : "";
    });
  for (auto& th : threads) th.join();
  std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kCount));
  // A failed creation is stored as an empty name. A single failure would still leave 16 distinct
  // entries, so the size check alone would miss it.
  EXPECT_FALSE(distinct.contains(""));
  std::set<std::string> bodies;
  for (const auto& n : names) {
    std::string text = mv::test::read_file(t / "P/S/E/Reports" / n);
    bodies.insert(text.substr(text.find("body ")));
  }
  EXPECT_EQ(bodies.size(), static_cast<std::size_t>(kCount));
  EXPECT_TRUE(distinct.contains("202403091405 Consultation.md"));
  EXPECT_TRUE(distinct.contains("202403091405 Consultation (16).md"));
}
