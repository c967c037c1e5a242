#pragma once

// The walk shared by the vault-wide report scans (in-progress list, appointments): person
// folders (names beginning with "." or "_" passed over), their specialty folders ("_" passed
// over), every episode folder, then "Reports" and "reports" of each episode, where a file name
// met in "Reports" hides the same name in "reports". Person folders are walked in parallel;
// each person's items keep the walk order and persons follow the root's listing order.

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "modules/reports/dir_walk.h"
#include "modules/reports/layout.h"
#include "modules/reports/parallel.h"

namespace mv::reports {

// Where a report lies; names as their bytes.
struct ReportPlace {
  const std::string& patient;
  const std::string& specialty;
  const std::string& episode;
};

// Calls visit(place, report_folder, entry, acc) for every regular ".md" file of every report
// folder, with `acc` the accumulator of the person folder it lies in, and returns the
// accumulators in the root's listing order. `done(acc)` runs on each when its person is walked.
template <class Acc, class Visit, class Done>
std::vector<Acc> walk_reports_per_person(const std::filesystem::path& root, unsigned threads, Visit visit, Done done) {
  Dir rdir = Dir::open(root.native());
  std::vector<DirEntry> persons;
  if (!rdir.valid() || !list_dir(rdir, persons)) return {};
  std::erase_if(persons, [&](const DirEntry& e) {
    return e.name[0] == '.' || e.name[0] == '_' || entry_kind(rdir, e) != EntryKind::Folder;
  });
  std::vector<Acc> per_person(persons.size());
  for_each_index(persons.size(), threads == 0 ? default_walk_threads() : threads, [&](std::size_t i) {
    const std::string& patient = persons[i].name;
    Dir pdir = rdir.open_child(patient);
    std::vector<DirEntry> specialties, episodes, files;
    if (!pdir.valid() || !list_dir(pdir, specialties)) return;
    std::unordered_set<std::string> seen;
    for (const auto& s : specialties) {
      if (s.name[0] == '_' || entry_kind(pdir, s) != EntryKind::Folder) continue;
      Dir sdir = pdir.open_child(s.name);
      if (!sdir.valid() || !list_dir(sdir, episodes)) continue;
      for (const auto& e : episodes) {
        if (entry_kind(sdir, e) != EntryKind::Folder) continue;
        Dir edir = sdir.open_child(e.name);
        if (!edir.valid()) continue;
        seen.clear();
        ReportPlace place{patient, s.name, e.name};
        for (std::string_view folder : kReportFolders) {
          Dir fdir = edir.open_child(folder);
          if (!fdir.valid() || !list_dir(fdir, files)) continue;
          for (const auto& f : files) {
            if (!has_md_extension(f.name) || entry_kind(fdir, f) != EntryKind::File) continue;
            if (!seen.insert(f.name).second) continue;
            visit(place, fdir, f, per_person[i]);
          }
        }
      }
    }
    done(per_person[i]);
  });
  return per_person;
}

// The items the visits visit(place, report_folder, entry, out) appended, persons in order.
template <class Item, class Visit>
std::vector<Item> walk_reports(const std::filesystem::path& root, unsigned threads, Visit visit) {
  auto per_person = walk_reports_per_person<std::vector<Item>>(root, threads, visit, [](std::vector<Item>&) {});
  std::vector<Item> all;
  std::size_t total = 0;
  for (const auto& v : per_person) total += v.size();
  all.reserve(total);
  for (auto& v : per_person)
    for (auto& item : v) all.push_back(std::move(item));
  return all;
}

}  // namespace mv::reports
