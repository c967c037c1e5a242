// The parallel vault scans against straightforward serial walks written with
// std::filesystem and whole-file reads, on a generated vault with a few awkward additions.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/text.h"
#include "modules/frontmatter/split.h"
#include "modules/reports/appointment_cache.h"
#include "modules/reports/appointments.h"
#include "modules/reports/in_progress.h"
#include "modules/reports/layout.h"
#include "modules/reports/vault_index.h"
#include "modules/reports/yaml_bridge.h"
#include "support/temp_dir.h"
#include "vault_gen.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace mv::reports;

namespace {

// Sorting by name gives the walk a fixed order, since a directory iterator promises none. A
// missing or unreadable folder yields an empty list instead of an exception, so callers can ask
// for folders that may not exist.
std::vector<fs::directory_entry> entries(const fs::path& dir) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return out;
}
// Gives the name's raw bytes, which need not be valid UTF-8; name_text is applied where a name
// goes into JSON.
std::string nm(const fs::directory_entry& e) { return e.path().filename().native(); }
// Follows links, and the error code form returns false for a link whose target is gone instead of
// throwing.
bool dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}
bool file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Every ".md" report of the vault as the scans must see it, in walk order.
template <class F>
void serial_report_walk(const fs::path& root, F visit) {
  // A leading "." or "_" rules out a person folder, but for a specialty just "_" does, and episode
  // names are not filtered at all.
  for (const auto& p : entries(root)) {
    if (nm(p)[0] == '.' || nm(p)[0] == '_' || !dir(p.path())) continue;
    for (const auto& s : entries(p.path())) {
      if (nm(s)[0] == '_' || !dir(s.path())) continue;
      for (const auto& e : entries(s.path())) {
        if (!dir(e.path())) continue;
        // Names already met in this episode. Reports is read before reports, so its file wins over
        // one of the same name.
        std::set<std::string> seen;
        for (const char* folder : {"Reports", "reports"}) {
          for (const auto& f : entries(e.path() / folder)) {
            // The order of the tests matters: a name is recorded after the extension and file type
            // have passed, so a folder called a.md in Reports does not hide a real a.md in
            // reports. It is recorded before the visitor decides, so a report the visitor rejects
            // still hides its namesake.
            if (!has_md_extension(nm(f)) || !file(f.path()) || !seen.insert(nm(f)).second) continue;
            visit(nm(p), nm(s), nm(e), f.path(), parse_report_frontmatter(f.path()));
          }
        }
      }
    }
  }
}

std::string serial_in_progress(const fs::path& root) {
  std::vector<InProgressReport> out;
  serial_report_walk(root,
                     [&](const auto& p, const auto& s, const auto& e, const fs::path& path, ReportFrontmatter fm) {
                       // A report without a status is released, and one whose front matter gives
                       // none is passed over in the same way.
                       if (!fm.status) return;
                       // Values are given by position, so they must follow the field order of
                       // InProgressReport. The last one asks whether the job file lies in the same
                       // folder as the report. Empty braces leave fields unset, and the scan's
                       // JSON has to agree with that.
                       InProgressReport r{name_text(p),
                                          name_text(s),
                                          name_text(e),
                                          name_text(path.filename().native()),
                                          *fm.status,
                                          fm.error,
                                          fm.title,
                                          fm.type,
                                          {},
                                          {},
                                          fm.appointment_datetime,
                                          fm.created_at,
                                          {},
                                          fs::exists(path.parent_path() / job_file_name(path.filename().native()))};
                       out.push_back(r);
                     });
  // File names run downwards and patients upwards. The sort is stable, so reports equal in both
  // stay in walk order, by specialty and then episode.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.filename != b.filename ? a.filename > b.filename : a.patient < b.patient;
  });
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (const auto& r : out) a.push_back(to_json(r));
  return a.dump();
}

std::string serial_appointments(const fs::path& root) {
  std::vector<AppointmentEntry> out;
  serial_report_walk(root, [&](const auto& p, const auto& s, const auto& e, const fs::path& path,
                               ReportFrontmatter fm) {
    // No status means released, and ready_for_review is accepted too; other statuses keep a report
    // out of the calendar.
    if (fm.status && *fm.status != ReportStatus::ReadyForReview) return;
    // Trimmed before the test for emptiness, so an appointment made of spaces counts as missing.
    std::string appt = fm.appointment_datetime ? std::string(mv::core::trim_white_space(*fm.appointment_datetime)) : "";
    bool consultation = fm.type == "consultation";
    if (appt.empty() && !consultation) return;
    AppointmentEntry a{name_text(p), name_text(s),  name_text(e), name_text(path.filename().native()),
                       appt,         !appt.empty(), fm.title,     fm.type};
    // Reached by consultations alone, since other types without an appointment have returned by
    // now. The date comes from created_at or the file name, and with neither the report is
    // dropped. has_time was set to false above.
    if (appt.empty()) {
      auto d = consultation_date(fm.created_at, path.filename().native());
      if (!d) return;
      a.datetime = *d;
    }
    out.push_back(a);
  });
  // Dates are compared as text. Being stable, the sort leaves equal dates in walk order, which the
  // parallel scan has to reproduce.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.datetime < b.datetime; });
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const auto& r : out) arr.push_back(to_json(r));
  return arr.dump();
}

// Adds the visible files of a folder to the caller's set, so calls for several folders merge: a
// name found in two of them is kept once, and the set holds them sorted.
json files_of(const fs::path& d, bool skip_underscore, std::set<std::string>& names) {
  for (const auto& f : entries(d))
    if (nm(f)[0] != '.' && !(skip_underscore && nm(f)[0] == '_') && file(f.path())) names.insert(name_text(nm(f)));
  return {};
}

json serial_index(const fs::path& root) {
  json idx = json::object();
  for (const auto& p : entries(root)) {
    // Differs from the report walk: a person folder starting with "." is indexed here, while "_"
    // still rules one out.
    if (nm(p)[0] == '_' || !dir(p.path())) continue;
    json entry = json::object();
    std::optional<json> record;
    // A person file that is missing or cannot be parsed leaves the record empty. The person is
    // still indexed, with no companies and an empty search text.
    if (fs::exists(p.path() / "person.md")) {
      auto r = parse_frontmatter_untyped(p.path() / "person.md");
      if (r) record = r->first;
    }
    std::string search;
    json companies = json::array();
    if (record) {
      for (const auto& c : record->value("companies", json::array()))
        if (c.is_object() && c.contains("name")) companies.push_back(c["name"]);
      // Compared with the JSON value true, so a quoted "true" does not count. The key is left out
      // otherwise, not written as false.
      if (record->value("is_private", json(false)) == json(true)) entry["is_private"] = true;
      if (record->contains("appointment_datetime") && (*record)["appointment_datetime"].is_string())
        entry["appointment_datetime"] = (*record)["appointment_datetime"];
      flatten_value_text(*record, search);
    }
    json cases = json::array();
    for (const auto& c : entries(p.path() / "_cases")) {
      // Cases that cannot be parsed or are not mappings are left out.
      if (!has_md_extension(nm(c))) continue;
      auto r = parse_frontmatter_untyped(c.path());
      if (!r || !r->first.is_object()) continue;
      auto notes = mv::core::trim_white_space(r->second);
      // Text below the front matter becomes the notes and replaces a key of that name in the
      // block; blank text leaves the case as it is.
      if (!notes.empty()) r->first["notes"] = std::string(notes);
      cases.push_back(r->first);
    }
    json specialties = json::object();
    for (const auto& s : entries(p.path())) {
      if (nm(s)[0] == '_' || !dir(s.path())) continue;
      json episodes = json::object();
      // Files lying directly in the specialty folder, outside an episode; they are listed below
      // under "Legacy".
      std::vector<std::string> loose;
      for (const auto& e : entries(s.path())) {
        if (file(e.path()) && nm(e)[0] != '.') loose.push_back(name_text(nm(e)));
        if (!dir(e.path())) continue;
        std::set<std::string> files, recordings;
        json consultations = json::object();
        bool has_consultation = false;
        for (const auto& sub : entries(e.path())) {
          // Even an empty consultation folder counts and appears with an empty list. Its files are
          // not added to the episode's own.
          if (nm(sub).starts_with("Consultation_") && dir(sub.path())) {
            has_consultation = true;
            std::set<std::string> c;
            files_of(sub.path(), false, c);
            consultations[name_text(nm(sub))] = json(std::vector<std::string>(c.begin(), c.end()));
          } else if (file(sub.path()) && nm(sub)[0] != '.' && nm(sub)[0] != '_' && nm(sub) != "episode.md" &&
                     nm(sub) != "episode_metadata.json") {
            files.insert(name_text(nm(sub)));
          }
        }
        // Both spellings of each folder go into one set, together with the loose files found
        // above. For recordings, names starting with "_" are skipped as well.
        for (const char* f : {"Reports", "reports", "Files", "files"}) files_of(e.path() / f, false, files);
        for (const char* f : {"Recordings", "recordings"}) files_of(e.path() / f, true, recordings);
        // Reading the set backwards gives names in descending order, so a.md and b.md come out as
        // b.md, a.md. Files in consultations run upwards.
        json fl(std::vector<std::string>(files.rbegin(), files.rend()));
        json rl(std::vector<std::string>(recordings.rbegin(), recordings.rend()));
        // An episode has two shapes. With files alone it is a plain array, such as
        // ["b.md","a.md"]; with consultations or recordings it is an object in which empty parts
        // are left out.
        if (!has_consultation && recordings.empty()) {
          episodes[name_text(nm(e))] = fl;
          continue;
        }
        json obj = json::object();
        if (has_consultation) obj["consultations"] = consultations;
        if (!files.empty()) obj["files"] = fl;
        if (!recordings.empty()) obj["recordings"] = rl;
        episodes[name_text(nm(e))] = obj;
      }
      std::sort(loose.begin(), loose.end());
      // Set after the episode folders, so these files would replace the entry of a folder that is
      // itself named "Legacy". Unlike episode files they are sorted upwards.
      if (!loose.empty()) episodes["Legacy"] = loose;
      specialties[name_text(nm(s))] = json{{"episodes", episodes}, {"type", "episodes"}};
    }
    entry["cases"] = cases;
    entry["companies"] = companies;
    entry["searchText"] = search;
    entry["specialties"] = specialties;
    idx[name_text(nm(p))] = entry;
  }
  return idx;
}

}  // namespace

// Runs the scans and their serial counterparts over one vault and compares whole JSON texts, so a
// difference in choice, order or fields fails. The time zone is set first because dates taken from
// created_at depend on it, on both sides.
TEST(SerialReference, ParallelScansMatchAStraightforwardWalk) {
  ::setenv("TZ", "Europe/Amsterdam", 1);
  ::tzset();
  mv::test::TempDir t;
  mv::bench::VaultShape shape;
  shape.persons = 60;
  shape.seed = 7;
  auto stats = mv::bench::make_vault(t.path(), shape);
  // Guards the comparisons: two walks over a nearly empty vault would agree without showing much.
  EXPECT_GT(stats.files, 2000u);
  // Awkward additions: a CR LF report, reports beside Reports, a name that is not UTF-8, a
  // front matter longer than one read, a report without front matter.
  t.write("Zed/S/E/Reports/a.md", "---\r\nstatus: failed\r\ntype: consultation\r\ncreated_at: 1700000000\r\n---\r\nx");
  // Hidden by the a.md in Reports, so its "generating" must not appear.
  t.write("Zed/S/E/reports/a.md", "---\nstatus: generating\n---\n");
  t.write("Zed/S/E/reports/b.md", "---\nappointment_datetime: 2030-01-01 09:00\nstatus: ready_for_review\n---\n");
  // Neither \xff nor \xfe can occur in UTF-8, and the JSON library's dump throws on such bytes by
  // default, so both sides have to convert these names first.
  t.write("Zed/S/E\xff/Reports/n\xfe.md", "---\nstatus: generating\ntype: consultation\n---\n");
  t.write("Zed/S/E/Reports/long.md", "---\nnote: '" + std::string(9000, 'x') + "'\nstatus: failed\n---\nbody");
  t.write("Zed/S/E/Reports/plain.md", "status: failed\n");
  t.write("Zed/person.md", "---\nname: Zed\nis_private: true\nappointment_datetime: 2030-01-01\n---\n");
  // Calendar entries in the forms the appointments read line by line and in those they leave to
  // the YAML parser, refused front matters among them; a person folder that is a link to one
  // that was removed.
  const char* calendar[] = {
      "type: consultation\r\ncreated_at: 1700000000\r\ntitle: 'CR LF ''quoted'''\r\n",
      "type: consultation\ntitle: \"K\303\274bra: \303\251\303\251n\"\nstatus: ready_for_review\n",
      "type: consultation\nappointment_datetime: 2030-02-01 09:00   \n",
      "appointment_datetime: '  2030-02-02 10:00 '\ntitle: null\n",
      "appointment_datetime: 2030-02-03 # a comment\n",
      "appointment_datetime: 2030-02-04\nstatus: done\n",
      "appointment_datetime: 2030-02-05\nappointment_datetime: 2030-02-06\n",
      "type: consultation\ncreated_at: '1700000000'\n",
      "type: consultation\ncreated_at: ~\n",
      "type: consultation\ncreated_at: 1700000000\ntitle: a\n  continued\n",
      "type: consultation\ntitle: a: b\n",
      "type: consultation\ntitle: \"tab\\there\"\nlimitations:\n- description: x\n",
      "type: consultation\n",
      "appointment_datetime:\ntype: letter\n",
  };
  // Names start with twelve digits, from which a consultation without created_at takes its date.
  // Entry 12, a bare consultation, becomes "202901020800 12.md" and is dated 2029-01-02. The
  // number after the space keeps names apart when the digit repeats from entry 10 on.
  for (std::size_t i = 0; i < std::size(calendar); ++i)
    t.write("Zed/S/Cal/Reports/2029010" + std::to_string(i % 10) + "0800 " + std::to_string(i) + ".md",
            std::string("---\n") + calendar[i] + "---\nbody\n");
  // The target was never created, so the link points nowhere. It must be passed over without
  // ending the walk.
  fs::create_directory_symlink(t / "Removed person", t / "Removed link");

  std::string parallel_in_progress;
  {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto& r : scan_unreleased_reports(t.path(), 8)) a.push_back(to_json(r));
    parallel_in_progress = a.dump();
  }
  EXPECT_EQ(parallel_in_progress, serial_in_progress(t.path()));
  // Equality alone would also hold if both sides missed the report whose status follows 9000 bytes
  // of note, so its presence is checked separately.
  EXPECT_NE(parallel_in_progress.find("long.md"), std::string::npos);
  EXPECT_GT(parallel_in_progress.size(), 200u);

  nlohmann::ordered_json appts = nlohmann::ordered_json::array();
  for (const auto& e : collect_appointments(t.path(), 8)) appts.push_back(to_json(e));
  EXPECT_EQ(appts.dump(), serial_appointments(t.path()));
  EXPECT_GT(appts.size(), 100u);
  // Written straight from the walk, the listing is the text of its JSON value, byte for byte.
  std::string written;
  for (const auto& piece : write_appointments(t.path(), 8)) written += piece;
  // Parsing sorts the keys by name, as the written listing has them; the collected entries keep
  // the order of to_json.
  EXPECT_EQ(written, json::parse(appts.dump()).dump());
  // The three spaces after the time in the source are gone, and below, the doubled quotes of the
  // YAML string have become single ones.
  EXPECT_NE(written.find("\"datetime\":\"2030-02-01 09:00\""), std::string::npos);
  EXPECT_NE(written.find("CR LF 'quoted'"), std::string::npos);
  // Through the cache of the reports' fields the listing is the same, read first and then kept.
  {
    // The first write fills an empty cache. The clock is then set an hour ahead, so files written
    // moments ago look older to code that asks it, and another write runs under that clock before
    // the third is counted.
    AppointmentCache cache;
    std::string cold, warm;
    for (const auto& piece : cache.write(t.path(), 8)) cold += piece;
    mv::core::set_wall_time_for_tests(std::chrono::system_clock::now() + std::chrono::hours(1));
    cache.write(t.path(), 8);
    AppointmentScanCounts counts;
    for (const auto& piece : cache.write(t.path(), 8, &counts)) warm += piece;
    // The clock is shared by the whole process, so the real time is restored before anything else
    // uses it.
    mv::core::set_wall_time_for_tests(std::nullopt);
    EXPECT_EQ(cold, written);
    EXPECT_EQ(warm, written);
    // Only files that gave no front matter are read again (their read may have failed).
    EXPECT_GT(counts.kept, 100u);
    // Fewer than one file in ten may be read again: with 500 kept, at most 49.
    EXPECT_LT(counts.read * 10, counts.kept);
  }

  auto index = build_vault_index(t.path(), 8);
  ASSERT_TRUE(index);
  // Both sides use the JSON type that sorts object keys, so persons may be added in different
  // orders. The order inside arrays still has to match.
  EXPECT_EQ(index->dump(), serial_index(t.path()).dump());
  // The 60 generated persons and the one added by hand; the dangling link adds none.
  EXPECT_EQ(index->size(), 61u);
}
