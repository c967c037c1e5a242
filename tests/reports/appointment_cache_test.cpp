#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "modules/reports/appointment_cache.h"
#include "modules/reports/appointments.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mv::reports::AppointmentCache;
using mv::reports::AppointmentDates;
using mv::reports::AppointmentScanCounts;

namespace {

// The listing as "episode/file=datetime", in its order.
std::vector<std::string> cache_listed(AppointmentCache& cache, const fs::path& root,
                                      AppointmentScanCounts* counts = nullptr) {
  std::vector<std::string> out;
  for (const auto& e : cache.collect(root, 2, counts)) out.push_back(e.episode + "/" + e.filename + "=" + e.datetime);
  return out;
}

std::string report_at(std::string_view datetime) {
  return "---\ntype: letter\nappointment_datetime: " + std::string(datetime) + "\n---\n\nBody\n";
}

// Gives the file the modification time it had before.
void restore_modified_time(const fs::path& file, const struct timespec& mtime) {
  struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

struct timespec modified_time_of(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mtim;
}

// Sets the clock while it lives.
class ClockAt {
 public:
  explicit ClockAt(std::chrono::system_clock::time_point t) { mv::core::set_wall_time_for_tests(t); }
  ~ClockAt() { mv::core::set_wall_time_for_tests(std::nullopt); }
  ClockAt(const ClockAt&) = delete;
  ClockAt& operator=(const ClockAt&) = delete;
};

// An hour ahead: every file of the test has long settled.
std::chrono::system_clock::time_point an_hour_ahead() {
  return std::chrono::system_clock::now() + std::chrono::hours(1);
}

constexpr std::string_view kReportA = "P/S/E/Reports/a.md";
constexpr std::string_view kReportB = "P/S/E/Reports/b.md";

}  // namespace

// After a first listing, each change to the vault is seen by the next listing, which reads only
// the reports it has to.
TEST(AppointmentCache, AListingReadsOnlyWhatChanged) {
  struct Case {
    std::string name;
    std::function<void(const mv::test::TempDir&)> change;
    std::vector<std::string> after;
    AppointmentScanCounts counts;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](auto&) {}, {"E/a.md=2024-05-01T09:00", "E/b.md=2024-05-02T10:00"}, {0, 2}},
      {"a report rewritten",
       [](auto& v) { v.write(kReportA, report_at("2024-05-03T11:00 late")); },
       {"E/b.md=2024-05-02T10:00", "E/a.md=2024-05-03T11:00 late"},
       {1, 1}},
      {"a report added",
       [](auto& v) { v.write("Q/S/F/reports/c.md", report_at("2024-04-30T08:00")); },
       {"F/c.md=2024-04-30T08:00", "E/a.md=2024-05-01T09:00", "E/b.md=2024-05-02T10:00"},
       {1, 2}},
      {"a report removed", [](auto& v) { fs::remove(v / kReportA); }, {"E/b.md=2024-05-02T10:00"}, {0, 1}},
      {"a report renamed",
       [](auto& v) { fs::rename(v / kReportB, v / "P/S/E/Reports/c.md"); },
       {"E/a.md=2024-05-01T09:00", "E/c.md=2024-05-02T10:00"},
       {1, 1}},
      {"a report released",
       [](auto& v) { v.write(kReportA, "---\nstatus: released\nappointment_datetime: 2024-05-01T09:00\n---\n"); },
       {"E/b.md=2024-05-02T10:00"},
       {1, 1}},
      {"a person folder removed", [](auto& v) { fs::remove_all(v / "P"); }, {}, {0, 0}},
  };
  ClockAt later(an_hour_ahead());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mv::test::TempDir vault;
    vault.write(kReportA, report_at("2024-05-01T09:00"));
    vault.write(kReportB, report_at("2024-05-02T10:00"));
    AppointmentCache cache;
    AppointmentScanCounts first;
    EXPECT_EQ(cache_listed(cache, vault.path(), &first),
              (std::vector<std::string>{"E/a.md=2024-05-01T09:00", "E/b.md=2024-05-02T10:00"}));
    EXPECT_EQ(first.read, 2u);
    c.change(vault);
    AppointmentScanCounts counts;
    EXPECT_EQ(cache_listed(cache, vault.path(), &counts), c.after);
    EXPECT_EQ(counts.read, c.counts.read);
    EXPECT_EQ(counts.kept, c.counts.kept);
    // The cached listing is the listing of a fresh read, in the same order and as the same text.
    EXPECT_EQ(cache_listed(cache, vault.path()), c.after);
    std::string cached, fresh;
    for (const auto& piece : cache.write(vault.path(), 2)) cached += piece;
    for (const auto& piece : mv::reports::write_appointments(vault.path(), 2)) fresh += piece;
    EXPECT_EQ(cached, fresh);
  }
}

// A report changed moments before a listing could change again within the same tick of the file
// system's clock and keep its stat: it is not trusted until it has settled, and is read again.
TEST(AppointmentCache, AReportChangedJustBeforeAListingIsReadAgain) {
  mv::test::TempDir vault;
  vault.write(kReportA, report_at("2024-05-01T09:00"));
  // The listings run a second after the write, however busy the machine.
  struct stat st {};
  ASSERT_EQ(::stat((vault / kReportA).c_str(), &st), 0);
  const auto written = std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec);
  ClockAt moments_later(std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(written + std::chrono::seconds(1))));
  AppointmentCache cache;
  AppointmentScanCounts counts;
  EXPECT_EQ(cache_listed(cache, vault.path(), &counts), std::vector<std::string>{"E/a.md=2024-05-01T09:00"});
  EXPECT_EQ(cache_listed(cache, vault.path(), &counts), std::vector<std::string>{"E/a.md=2024-05-01T09:00"});
  EXPECT_EQ(counts.read, 1u);
  auto before = modified_time_of(vault / kReportA);
  vault.write(kReportA, report_at("2024-05-01T14:30"));
  restore_modified_time(vault / kReportA, before);
  EXPECT_EQ(cache_listed(cache, vault.path(), &counts), std::vector<std::string>{"E/a.md=2024-05-01T14:30"});
  EXPECT_EQ(counts.read, 1u);
  EXPECT_EQ(counts.kept, 0u);
}

// Two vaults whose reports lie at the same places each keep their own facts, and listing one
// does not make the other read again.
TEST(AppointmentCache, VaultsAreKeptApart) {
  ClockAt later(an_hour_ahead());
  mv::test::TempDir one, two;
  one.write(kReportA, report_at("2024-05-01T09:00"));
  two.write(kReportA, report_at("2024-06-01T09:00"));
  restore_modified_time(two / kReportA, modified_time_of(one / kReportA));
  AppointmentCache cache;
  AppointmentScanCounts counts;
  EXPECT_EQ(cache_listed(cache, one.path()), std::vector<std::string>{"E/a.md=2024-05-01T09:00"});
  EXPECT_EQ(cache_listed(cache, two.path()), std::vector<std::string>{"E/a.md=2024-06-01T09:00"});
  EXPECT_EQ(cache_listed(cache, one.path() / "P/..", &counts), std::vector<std::string>{"E/a.md=2024-05-01T09:00"});
  EXPECT_EQ(counts.kept, 1u);
  EXPECT_EQ(cache_listed(cache, two.path(), &counts), std::vector<std::string>{"E/a.md=2024-06-01T09:00"});
  EXPECT_EQ(counts.kept, 1u);
  // Only the vaults listed last are kept.
  std::vector<std::unique_ptr<mv::test::TempDir>> others;
  for (std::size_t i = 0; i < AppointmentCache::kVaults; ++i) {
    others.push_back(std::make_unique<mv::test::TempDir>());
    others.back()->write(kReportA, report_at("2024-07-01T09:00"));
    cache_listed(cache, others.back()->path());
  }
  EXPECT_EQ(cache_listed(cache, one.path(), &counts), std::vector<std::string>{"E/a.md=2024-05-01T09:00"});
  EXPECT_EQ(counts.read, 1u);
}

// The facts kept in the cache folder serve the first listing of a later run, checked against the
// reports' stats as kept facts always are; a file that is not whole as written serves nothing.
TEST(AppointmentCache, KeptAcrossRunsInTheCacheFolder) {
  ClockAt later(an_hour_ahead());
  mv::test::TempDir vault, cache_dir;
  vault.write(kReportA, report_at("2024-05-01T09:00"));
  vault.write(kReportB, report_at("2024-05-02T10:00"));
  {
    AppointmentCache run;
    run.load(cache_dir.path(), vault.path());
    cache_listed(run, vault.path());
    run.save(cache_dir.path(), vault.path());
  }
  vault.write(kReportB, report_at("2024-05-02T10:00 moved"));
  AppointmentScanCounts counts;
  {
    AppointmentCache run;
    run.load(cache_dir.path(), vault.path());
    EXPECT_EQ(cache_listed(run, vault.path(), &counts),
              (std::vector<std::string>{"E/a.md=2024-05-01T09:00", "E/b.md=2024-05-02T10:00 moved"}));
    EXPECT_EQ(counts.read, 1u);
    EXPECT_EQ(counts.kept, 1u);
    // Another vault's facts are not taken for this one's.
    mv::test::TempDir other;
    run.load(cache_dir.path(), other.path());
    EXPECT_TRUE(cache_listed(run, other.path()).empty());
  }
  const fs::path file = *fs::directory_iterator(cache_dir / "appointments");
  std::string text = mv::test::read_file(file);
  for (std::size_t cut : {text.size() - 1, text.find('\n') + 1}) {
    SCOPED_TRACE(cut);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << text.substr(0, cut);
    }
    AppointmentCache run;
    run.load(cache_dir.path(), vault.path());
    EXPECT_EQ(cache_listed(run, vault.path(), &counts),
              (std::vector<std::string>{"E/a.md=2024-05-01T09:00", "E/b.md=2024-05-02T10:00 moved"}));
    EXPECT_EQ(counts.read, 2u);
  }
}

namespace {

// The listing of the days `dates` as "file=datetime", in its order.
std::vector<std::string> listed_within(AppointmentCache& cache, const fs::path& root, const AppointmentDates& dates,
                                       AppointmentScanCounts* counts = nullptr) {
  std::vector<std::string> out;
  for (const auto& e : cache.collect(root, dates, 2, counts)) out.push_back(e.filename + "=" + e.datetime);
  return out;
}

std::string written_within(AppointmentCache& cache, const fs::path& root, const AppointmentDates& dates) {
  std::string text;
  for (const auto& piece : cache.write(root, dates, 2)) text += piece;
  return text;
}

}  // namespace

// A listing of some days holds the entries of the whole listing whose date (the first ten bytes
// of their datetime) lies within them, ends included, in the same order and as the same text.
TEST(AppointmentCache, AListingOfSomeDaysHoldsTheirEntriesOnly) {
  ClockAt later(an_hour_ahead());
  mv::test::TempDir vault;
  vault.write("P/S/E/Reports/a.md", report_at("2024-04-30T23:59"));
  vault.write("P/S/E/Reports/b.md", report_at("2024-05-01T00:00"));
  vault.write("P/S/E/Reports/c.md", report_at("2024-05-15T10:00"));
  // A consultation without appointment, dated by its file name.
  vault.write("Q/S/E/Reports/202405101200 Consultation.md", "---\ntype: consultation\ntitle: Intake\n---\n\nBody\n");
  vault.write("Q/S/E/Reports/d.md", report_at("2024-05-31T18:00"));
  vault.write("Q/S/E/Reports/e.md", report_at("2024-06-01"));
  vault.write("Q/S/E/Reports/f.md", report_at("2024-05-15T08:00"));
  vault.write("Q/S/E/Reports/g.md", "---\nstatus: failed\nappointment_datetime: 2024-05-15T07:00\n---\n");
  const std::string consult = "202405101200 Consultation.md=2024-05-10";
  struct Case {
    std::string name;
    AppointmentDates dates;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases = {
      {"inside", {"2024-05-02", "2024-05-30"}, {consult, "f.md=2024-05-15T08:00", "c.md=2024-05-15T10:00"}},
      {"both ends included",
       {"2024-05-01", "2024-05-31"},
       {"b.md=2024-05-01T00:00", consult, "f.md=2024-05-15T08:00", "c.md=2024-05-15T10:00", "d.md=2024-05-31T18:00"}},
      {"one day", {"2024-05-15", "2024-05-15"}, {"f.md=2024-05-15T08:00", "c.md=2024-05-15T10:00"}},
      {"days without appointments", {"2024-07-01", "2024-07-31"}, {}},
      {"first day after the last", {"2024-05-31", "2024-05-01"}, {}},
      {"only a first day", {"2024-05-31", std::nullopt}, {"d.md=2024-05-31T18:00", "e.md=2024-06-01"}},
      {"only a last day", {std::nullopt, "2024-05-01"}, {"a.md=2024-04-30T23:59", "b.md=2024-05-01T00:00"}},
      {"no days given",
       {},
       {"a.md=2024-04-30T23:59", "b.md=2024-05-01T00:00", consult, "f.md=2024-05-15T08:00", "c.md=2024-05-15T10:00",
        "d.md=2024-05-31T18:00", "e.md=2024-06-01"}},
  };
  AppointmentCache cache;
  const auto whole = cache.collect(vault.path(), 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listed_within(cache, vault.path(), c.dates), c.listed);
    // The text is the whole listing's text of the same entries.
    nlohmann::json expected = nlohmann::json::array();
    for (const auto& e : whole)
      if (c.dates.holds(e.datetime)) expected.push_back(nlohmann::json::parse(mv::reports::to_json(e).dump()));
    EXPECT_EQ(nlohmann::json::parse(written_within(cache, vault.path(), c.dates)), expected);
  }
  std::string all;
  for (const auto& piece : mv::reports::write_appointments(vault.path(), 2)) all += piece;
  EXPECT_EQ(written_within(cache, vault.path(), {}), all);
}

// A listing of some days checks every report's stat as the whole listing does: a report changed,
// added or removed between two such listings is seen by the second, whether it moves into the
// days, out of them, or elsewhere.
TEST(AppointmentCache, AListingOfSomeDaysSeesWhatChangedSinceTheLast) {
  ClockAt later(an_hour_ahead());
  const AppointmentDates may{"2024-05-01", "2024-05-31"};
  struct Case {
    std::string name;
    std::function<void(const mv::test::TempDir&)> change;
    std::vector<std::string> after;
    AppointmentScanCounts counts;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](auto&) {}, {"a.md=2024-05-01T09:00"}, {0, 2}},
      {"moved out of the days", [](auto& v) { v.write(kReportA, report_at("2024-06-03T09:00")); }, {}, {1, 1}},
      {"moved into the days",
       [](auto& v) { v.write(kReportB, report_at("2024-05-20T11:00")); },
       {"a.md=2024-05-01T09:00", "b.md=2024-05-20T11:00"},
       {1, 1}},
      {"added within the days",
       [](auto& v) { v.write("Q/S/F/Reports/c.md", report_at("2024-05-02T08:00")); },
       {"a.md=2024-05-01T09:00", "c.md=2024-05-02T08:00"},
       {1, 2}},
      {"removed", [](auto& v) { fs::remove(v / kReportA); }, {}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mv::test::TempDir vault;
    vault.write(kReportA, report_at("2024-05-01T09:00"));
    vault.write(kReportB, report_at("2024-06-02T10:00"));
    AppointmentCache cache;
    EXPECT_EQ(listed_within(cache, vault.path(), may), std::vector<std::string>{"a.md=2024-05-01T09:00"});
    c.change(vault);
    AppointmentScanCounts counts;
    EXPECT_EQ(listed_within(cache, vault.path(), may, &counts), c.after);
    EXPECT_EQ(counts.read, c.counts.read);
    EXPECT_EQ(counts.kept, c.counts.kept);
    // What the listing of some days brought up to date serves the whole listing as it is now.
    std::string cached, fresh;
    for (const auto& piece : cache.write(vault.path(), 2, &counts)) cached += piece;
    for (const auto& piece : mv::reports::write_appointments(vault.path(), 2)) fresh += piece;
    EXPECT_EQ(cached, fresh);
    EXPECT_EQ(counts.read, 0u);
  }
}
