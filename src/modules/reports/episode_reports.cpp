/*
 * Reads the "Reports" and "reports" folders of one episode, either to list Markdown reports with
 * their front matter fields or to fetch the text of the latest consultation. Both functions walk
 * the folder names in the fixed order of kReportFolders and keep a set of names already taken,
 * which is what lets the first folder hide the second. The listing turns a report it cannot read
 * into an entry with empty front matter, while the consultation look-up passes a failed read on to
 * its caller.
 */
#include "modules/reports/episode_reports.h"

#include <algorithm>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "core/text.h"
#include "core/try.h"
#include "modules/frontmatter/write_leftovers.h"
#include "modules/reports/dir_walk.h"
#include "modules/reports/layout.h"

namespace mv::reports {

std::vector<ReportMetadata> list_episode_reports(const std::filesystem::path& root, std::string_view patient,
                                                 std::string_view specialty, std::string_view episode) {
  std::vector<ReportMetadata> out;
  std::unordered_set<std::string> taken;
  Dir edir = Dir::open(episode_dir(root, patient, specialty, episode).native());
  std::vector<DirEntry> entries;
  for (std::string_view folder : kReportFolders) {
    Dir fdir = edir.open_child(folder);
    if (!fdir.valid() || !list_dir(fdir, entries)) continue;
    for (const auto& e : entries) {
      // The name test comes first, so the kind is asked for only on ".md" entries.
      if (!has_md_extension(e.name) || entry_kind(fdir, e) != EntryKind::File) continue;
      std::string name = name_text(e.name);
      // A name is taken only after the kind test, so a folder called "x.md" in "Reports" does not
      // hide the file "x.md" in "reports". The comparison uses the text form of the name.
      if (!taken.insert(name).second) continue;
      auto text = read_whole_at(fdir, e.name);
      // A report that cannot be read or is not UTF-8 stays in the list: it gets a default front
      // matter, and its file name is still filled in.
      ReportFrontmatter fm = text && is_utf8(*text) ? report_frontmatter_of_text(*text) : ReportFrontmatter{};
      ReportMetadata m;
      m.filename = std::move(name);
      m.report_type = std::move(fm.type);
      m.author_specialty = std::move(fm.author_specialty);
      m.author_name = std::move(fm.author_name);
      m.attachment = std::move(fm.attachment);
      m.status = fm.status;
      m.error = std::move(fm.error);
      m.hours_limitation = std::move(fm.hours_limitation);
      m.work_resumption = std::move(fm.work_resumption);
      m.limitations = std::move(fm.limitations);
      m.work_capacity_parsed_at = std::move(fm.work_capacity_parsed_at);
      out.push_back(std::move(m));
    }
  }
  // Names compare byte by byte, so "r10.md" comes before "r2.md". The set above has already
  // removed equal names.
  std::stable_sort(out.begin(), out.end(),
                   [](const ReportMetadata& a, const ReportMetadata& b) { return a.filename < b.filename; });
  return out;
}

core::Result<std::optional<std::string>> latest_consultation_context(const std::filesystem::path& root,
                                                                     std::string_view patient,
                                                                     std::string_view specialty,
                                                                     std::string_view episode) {
  std::filesystem::path ep = episode_dir(root, patient, specialty, episode);
  Dir edir = Dir::open(ep.native());
  std::unordered_set<std::string> taken;
  struct Candidate {
    std::string name;
    std::filesystem::path path;
  };
  std::vector<Candidate> candidates;
  std::vector<DirEntry> entries;
  for (std::string_view folder : kReportFolders) {
    Dir fdir = edir.open_child(folder);
    if (!fdir.valid() || !list_dir(fdir, entries)) continue;
    for (const auto& e : entries) {
      // Hidden names are job files and temporary files, never a consultation report; nor is a
      // write's temporary file.
      if (e.name[0] == '.' || frontmatter::is_write_leftover_name(e.name)) continue;
      std::string name = name_text(e.name);
      // Only this search ignores letter case; `name` keeps its own spelling for the comparison
      // below. The extension is not looked at.
      if (core::to_lower(name).find("consultation") == std::string::npos) continue;
      if (entry_kind(fdir, e) != EntryKind::File) continue;
      if (!taken.insert(name).second) continue;
      // The path is built from the raw entry name, because the text form may hold replacement
      // characters and would then no longer open the file.
      candidates.push_back({std::move(name), ep / std::string(folder) / e.name});
    }
  }
  if (candidates.empty()) return std::optional<std::string>();
  // The greatest name wins, not the newest file time, so "Consultation_2024-05.md" beats
  // "Consultation_2024-04.md". Capitals sort before small letters: "consultation_2023.md" would
  // beat both. The list is not empty here, so the iterator can be dereferenced.
  const Candidate& latest = *std::max_element(candidates.begin(), candidates.end(),
                                              [](const Candidate& a, const Candidate& b) { return a.name < b.name; });
  // A read failure is an error for the caller, unlike the empty optional that means there is no
  // consultation.
  auto text = MV_TRY(core::read_text_file(latest.path));
  std::size_t at = text.find("## Doctor's Opinion");
  if (at == std::string::npos) return std::optional<std::string>(std::move(text));
  return std::optional<std::string>(text.substr(at));
}

// Absent fields are not written.
const core::Record<ReportMetadata>& ReportMetadata::record_spec() {
  // Built once, on the first call, and shared by later ones.
  static const auto spec = core::Record<ReportMetadata>("ReportMetadata", core::Absent::Omit)
                               .required("filename", &ReportMetadata::filename)
                               .field("report_type", &ReportMetadata::report_type)
                               .field("author_specialty", &ReportMetadata::author_specialty)
                               .field("author_name", &ReportMetadata::author_name)
                               .field("attachment", &ReportMetadata::attachment)
                               .field("status", &ReportMetadata::status)
                               .field("error", &ReportMetadata::error)
                               .field("hours_limitation", &ReportMetadata::hours_limitation)
                               .field("work_resumption", &ReportMetadata::work_resumption)
                               .field("limitations", &ReportMetadata::limitations)
                               .field("work_capacity_parsed_at", &ReportMetadata::work_capacity_parsed_at);
  return spec;
}

}  // namespace mv::reports
