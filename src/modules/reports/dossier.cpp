/*
 * Gathers a person's report files as pairs of a path text and the report's text, by two separate
 * routes. build_dossier_context narrows by specialty, episode and file name and mostly goes
 * through collect_episode_dossier, which reads one episode's report folders, splits off the front
 * matter and puts headers in front. dossier_by_scope instead goes over the persons of a vault,
 * asks a caller's loader for their company links and keeps one report per episode. Results are
 * appended to one vector in the order of the walk. Failures in what was asked for directly end the
 * call, while references and correspondence filed elsewhere are passed over when they cannot be
 * read.
 */
#include "modules/reports/dossier.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/text.h"
#include "core/try.h"
#include "core/vault_path.h"
#include "modules/frontmatter/split.h"
#include "modules/reports/dir_walk.h"
#include "modules/reports/episode_metadata.h"
#include "modules/reports/layout.h"
#include "modules/reports/report_files.h"

namespace mv::reports {

namespace fs = std::filesystem;

// Two report types get a header; text of another type, or of none, comes back unchanged.
std::string dossier_section_text(const ReportFrontmatter& fm, std::string_view text) {
  std::string header;
  if (fm.type && *fm.type == "medical_history") {
    // A name of nothing but white space counts as missing here, so the header does not end in a
    // dash with nothing after it.
    if (!fm.author_name || core::trim_white_space(*fm.author_name).empty())
      header = "[Medical history]";
    else
      header = "[Medical history \xE2\x80\x94 " + *fm.author_name + "]";
  } else if (fm.type && *fm.type == "clinical_correspondence") {
    // Falls back from specialty and name, to either one alone, to a fixed wording. With only the
    // specialty "Cardiology" the header becomes "[Clinical correspondence from Cardiology]".
    std::string from;
    if (fm.author_specialty && fm.author_name)
      from = *fm.author_specialty + " \xE2\x80\x94 " + *fm.author_name;
    else if (fm.author_specialty)
      from = *fm.author_specialty;
    else if (fm.author_name)
      from = *fm.author_name;
    else
      from = "external author";
    header = "[Clinical correspondence from " + from + "]";
  }
  // Both branches above leave a non-empty header, so an empty one means that neither type matched.
  if (header.empty()) return std::string(text);
  return header + "\n\n" + std::string(text);
}

namespace {

struct ReportText {
  std::string body;  // trimmed body with front matter, else the whole text
  ReportFrontmatter fm;
};

// Without front matter the text is kept untrimmed and `fm` keeps its defaults. The body is copied
// into the result, so it does not depend on the lifetime of `text` or of the split.
ReportText report_text_of(const std::string& text) {
  ReportText r;
  auto split = frontmatter::split_frontmatter(text);
  if (split) {
    r.body = std::string(core::trim_white_space(split->body));
    r.fm = report_frontmatter_of_yaml(split->frontmatter);
  } else {
    r.body = text;
  }
  return r;
}

// The candidate ".md" files of one report folder, sorted, skipping names already taken.
std::vector<std::string> md_candidates(const Dir& fdir, const std::unordered_set<std::string>& taken) {
  std::vector<DirEntry> entries;
  std::vector<std::string> out;
  // A folder that cannot be listed gives the same empty result as one without reports.
  if (!list_dir(fdir, entries)) return out;
  for (const auto& e : entries) {
    // The name tests come before entry_kind because they need no system call, while a link or an
    // entry of unknown type costs a stat. `taken` is only read here; the callers add the names.
    if (!has_md_extension(e.name) || taken.contains(e.name)) continue;
    if (entry_kind(fdir, e) != EntryKind::File) continue;
    out.push_back(e.name);
  }
  return out;
}

// The folder goes in as it stands because callers pass one of the report folder constants; the
// other parts come from the disk or the request and pass through name_text.
std::string place_path(std::string_view p, std::string_view s, std::string_view e, std::string_view folder,
                       std::string_view name) {
  return name_text(p) + "/" + name_text(s) + "/" + name_text(e) + "/" + std::string(folder) + "/" + name_text(name);
}

// Appends one episode's reports to `out`. When a file name occurs in several report folders, the
// folder that comes first in kReportFolders wins. Entries wait in `pending` until all files are
// read, so a failed read returns its error with `out` unchanged.
core::Status collect_episode_dossier(const fs::path& root, std::string_view p, std::string_view s, std::string_view e,
                                     const std::optional<std::string>& header, std::vector<DossierEntry>& out) {
  Dir edir = Dir::open(episode_dir(root, p, s, e).native());
  std::unordered_set<std::string> taken;
  std::vector<DossierEntry> pending;
  for (std::string_view folder : kReportFolders) {
    Dir fdir = edir.open_child(folder);
    if (!fdir.valid()) continue;
    for (const auto& name : md_candidates(fdir, taken)) {
      auto text = MV_TRY(core::read_text_file(episode_dir(root, p, s, e) / std::string(folder) / name));
      ReportText rt = report_text_of(text);
      std::string content = dossier_section_text(rt.fm, rt.body);
      // The caller's header goes above the section header: "[Referenced episode: ...]", a blank
      // line, "[Medical history]", a blank line, then the body.
      if (header) content = *header + "\n\n" + content;
      pending.push_back({place_path(p, s, e, folder, name), std::move(content)});
      taken.insert(name);
    }
  }
  // The paths of one episode share their first three parts, so this orders by folder and then by
  // file name, whatever the order of kReportFolders.
  std::stable_sort(pending.begin(), pending.end(),
                   [](const DossierEntry& a, const DossierEntry& b) { return a.path < b.path; });
  for (auto& d : pending) out.push_back(std::move(d));
  return {};
}

// Finds letters written by specialty `s` but filed under another one. With `s` "Cardiology", a
// report in Surgery/E1 whose type is clinical_correspondence and whose author_specialty is
// "Cardiology" is added under "[Filed under: Surgery / E1]". This is an extra to the main result,
// so folders and files that cannot be read are skipped without an error.
void collect_filed_correspondence(const fs::path& root, std::string_view p, std::string_view s,
                                  std::vector<DossierEntry>& out) {
  Dir pdir = Dir::open((root / std::string(p)).native());
  std::vector<DirEntry> specialties, episodes;
  if (!pdir.valid() || !list_dir(pdir, specialties)) return;
  for (const auto& o : specialties) {
    // The specialty itself is left out because the caller has already collected its episodes; its
    // letters would otherwise appear twice.
    if (o.name[0] == '_' || o.name == s || entry_kind(pdir, o) != EntryKind::Folder) continue;
    Dir odir = pdir.open_child(o.name);
    if (!odir.valid() || !list_dir(odir, episodes)) continue;
    for (const auto& f : episodes) {
      if (entry_kind(odir, f) != EntryKind::Folder) continue;
      Dir fdir_episode = odir.open_child(f.name);
      std::unordered_set<std::string> taken;
      for (std::string_view folder : kReportFolders) {
        Dir fdir = fdir_episode.open_child(folder);
        if (!fdir.valid()) continue;
        auto names = md_candidates(fdir, taken);
        for (const auto& name : names) {
          // The name is taken before the file is read or matched, so a file that is then skipped
          // still hides one of the same name in a later report folder.
          taken.insert(name);
          auto text = core::read_text_file(episode_dir(root, p, o.name, f.name) / std::string(folder) / name);
          if (!text) continue;
          ReportText rt = report_text_of(*text);
          // The specialty must match byte for byte, with no trimming or change of case.
          if (!rt.fm.type || *rt.fm.type != "clinical_correspondence" || !rt.fm.author_specialty ||
              *rt.fm.author_specialty != s)
            continue;
          std::string content = "[Filed under: " + name_text(o.name) + " / " + name_text(f.name) + "]\n\n" +
                                dossier_section_text(rt.fm, rt.body);
          out.push_back({place_path(p, o.name, f.name, folder, name), std::move(content)});
        }
      }
    }
  }
}

// The sorted names of the folders in a folder, passing over names beginning with "_" when asked.
std::vector<std::string> folder_names(const Dir& dir, bool skip_underscore) {
  std::vector<DirEntry> entries;
  std::vector<std::string> out;
  if (!list_dir(dir, entries)) return out;
  for (const auto& e : entries) {
    if (skip_underscore && e.name[0] == '_') continue;
    if (entry_kind(dir, e) == EntryKind::Folder) out.push_back(e.name);
  }
  return out;
}

}  // namespace

// The scope follows from which arguments are set. `filename` counts only together with both
// specialty and episode, and an episode without a specialty is ignored, which gives everything the
// person has. `include_references` matters only when one whole episode is asked for.
core::Result<std::vector<DossierEntry>> build_dossier_context(const fs::path& root, std::string_view patient,
                                                              const std::optional<std::string>& specialty,
                                                              const std::optional<std::string>& episode,
                                                              const std::optional<std::string>& filename,
                                                              bool include_references) {
  std::vector<DossierEntry> out;
  if (specialty && episode && filename) {
    auto text = MV_TRY(read_report_content(root, patient, *specialty, *episode, *filename));
    fs::path ep = episode_dir(root, patient, *specialty, *episode);
    std::string folder(kReportsFolder);
    std::error_code ec;
    // The lower-case folder is named only when the file is missing from the usual one and present
    // there. With `ec` a failing check counts as "not there" instead of throwing.
    if (!fs::exists(ep / std::string(kReportsFolder) / *filename, ec) &&
        fs::exists(ep / std::string(kReportsFolderLower) / *filename, ec))
      folder = kReportsFolderLower;
    ReportFrontmatter fm = parse_report_frontmatter(ep / folder / *filename);
    out.push_back({place_path(patient, *specialty, *episode, folder, *filename), dossier_section_text(fm, text)});
    return out;
  }
  if (specialty && episode) {
    MV_TRY_VOID(collect_episode_dossier(root, patient, *specialty, *episode, std::nullopt, out));
    if (!include_references) return out;
    // Loading can also write: an episode that still has the older JSON record is converted on the
    // way. Missing or unreadable metadata only means that no references are added.
    auto md = load_episode_metadata(episode_dir(root, patient, *specialty, *episode));
    if (!md || !*md) return out;
    for (const auto& ref : (*md)->references) {
      // These names come from the stored record and are about to become parts of a path, so a
      // reference with a name that fails the check is skipped.
      if (!core::validate_path_segment(ref.specialty, "Specialty") ||
          !core::validate_path_segment(ref.episode, "Episode"))
        continue;
      std::vector<DossierEntry> part;
      std::string header = "[Referenced episode: " + ref.specialty + " / " + ref.episode + "]";
      // A referenced episode that cannot be read is dropped as a whole; the asked episode and the
      // other references stay.
      if (collect_episode_dossier(root, patient, ref.specialty, ref.episode, header, part))
        for (auto& d : part) out.push_back(std::move(d));
    }
    return out;
  }
  Dir pdir = Dir::open((root / std::string(patient)).native());
  if (!specialty) {
    if (!pdir.valid()) return out;
    // Specialty folders beginning with "_" are passed over, but episode folders are not filtered
    // by name.
    for (const auto& s : folder_names(pdir, true)) {
      Dir sdir = pdir.open_child(s);
      for (const auto& e : folder_names(sdir, false))
        MV_TRY_VOID(collect_episode_dossier(root, patient, s, e, std::nullopt, out));
    }
    return out;
  }
  Dir sdir = pdir.open_child(*specialty);
  if (sdir.valid()) {
    for (const auto& e : folder_names(sdir, false))
      MV_TRY_VOID(collect_episode_dossier(root, patient, *specialty, e, std::nullopt, out));
  }
  // Runs even when the person has no folder for this specialty, since its letters may exist only
  // under other ones.
  collect_filed_correspondence(root, patient, *specialty, out);
  return out;
}

const core::Record<DossierEntry>& DossierEntry::record_spec() {
  static const auto spec = core::Record<DossierEntry>("DossierEntry")
                               .required("path", &DossierEntry::path)
                               .required("content", &DossierEntry::content);
  return spec;
}

namespace {
std::string local_date_text(std::time_t t) {
  const std::tm tm = core::local_calendar(t);
  char buf[16];
  std::size_t n = std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return std::string(buf, n);
}

// A link without a department matches only when no department is asked for. The added "/" keeps
// the match to whole path parts: "Sales" selects "Sales/North" but not "Salesroom".
bool link_selects(const ScopeLink& l, const std::string& company, const std::optional<std::string>& department,
                  bool include_sub) {
  if (l.name != company) return false;
  if (!department) return true;
  if (!l.department) return false;
  if (*l.department == *department) return true;
  return include_sub && l.department->starts_with(*department + "/");
}

// The part of a report name that orders the reports of one episode: date, time and what
// follows (15 bytes) when a character does not continue there, else the date alone.
std::string_view choice_key(std::string_view name) {
  // A byte of the form 10xxxxxx continues a UTF-8 character, so cutting before it would split that
  // character. "20240305-093000-a.md" gives "20240305-093000", and "20240305.md" gives "20240305",
  // which sorts before it. The result points into `name`, which must outlive it.
  if (name.size() == 15 || (name.size() > 15 && (static_cast<unsigned char>(name[15]) & 0xC0) != 0x80))
    return name.substr(0, 15);
  return name.substr(0, 8);
}
}  // namespace

core::Result<std::vector<DossierEntry>> dossier_by_scope(const fs::path& root, const std::string& company,
                                                         const std::optional<std::string>& department,
                                                         bool include_sub_departments,
                                                         const std::optional<std::string>& from_date,
                                                         const std::optional<std::string>& to_date,
                                                         const ScopePersonLoader& load_links,
                                                         const std::string& primary_specialty) {
  const std::time_t now = std::chrono::system_clock::to_time_t(core::wall_now());
  // 31536000 seconds are 365 days of 86400 seconds, so when a 29 February lies between, the
  // default bound is one day later than the same date a year ago: 5 March 2024 gives 20230306.
  std::string lower = from_date ? *from_date : local_date_text(now - 31536000);
  std::string upper = to_date ? *to_date : local_date_text(now);
  // Turns "2024-03-05" into "20240305", the form at the start of the file names, so that comparing
  // text compares dates.
  std::erase(lower, '-');
  std::erase(upper, '-');

  int err = 0;
  Dir rdir = Dir::open(root.native(), &err);
  std::vector<DirEntry> persons;
  if (!rdir.valid() || !list_dir(rdir, persons)) {
    // Dir::open has already stored its own error in `err`; when the folder opened but could not be
    // listed, errno must be read before another call changes it.
    if (rdir.valid()) err = errno;
    return core::fail(core::error_from_errno(err));
  }
  std::vector<DossierEntry> out;
  std::vector<DirEntry> episodes, files;
  for (const auto& p : persons) {
    if (p.name[0] == '.' || p.name[0] == '_' || entry_kind(rdir, p) != EntryKind::Folder) continue;
    std::string folder = name_text(p.name);
    // A failing loader ends the whole call, whereas a folder without a person record is just
    // skipped.
    auto links = MV_TRY(load_links(root, folder));
    if (!links) continue;
    bool selected = false;
    for (const auto& l : *links) selected = selected || link_selects(l, company, department, include_sub_departments);
    if (!selected) continue;
    fs::path sdir_path = root / folder / primary_specialty;
    std::error_code ec;
    // A person without the primary specialty is skipped, but a specialty folder that exists and
    // cannot be opened or listed fails the call.
    if (!fs::is_directory(sdir_path, ec)) continue;
    Dir sdir = Dir::open(sdir_path.native(), &err);
    if (!sdir.valid() || !list_dir(sdir, episodes)) {
      if (sdir.valid()) err = errno;
      return core::fail(core::error_from_errno(err));
    }
    // Cuts the folder name at the first " (", so "P-12 (1980)" shows as "P-12"; without one, find
    // returns npos and the whole name stays. Files are still read through `folder`.
    std::string display = folder.substr(0, folder.find(" ("));
    for (const auto& e : episodes) {
      if (e.name[0] == '.' || e.name[0] == '_' || entry_kind(sdir, e) != EntryKind::Folder) continue;
      Dir edir = sdir.open_child(e.name);
      std::optional<std::string> chosen;
      for (std::string_view sub : kReportFolders) {
        Dir fdir = edir.open_child(sub);
        if (!fdir.valid() || !list_dir(fdir, files)) continue;
        for (const auto& f : files) {
          const std::string& n = f.name;
          if (!n.ends_with(".md") || n[0] == '.' || n.size() < 8) continue;
          std::string_view date = std::string_view(n).substr(0, 8);
          if (!std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
          // Both bounds are inclusive. Comparing as text is enough because the date was just
          // checked to be eight digits.
          if (date < std::string_view(lower) || date > std::string_view(upper)) continue;
          // One choice runs across all report folders of the episode. The strict comparison keeps
          // the first of equal keys: of "20240305-093000-a.md" and "20240305-093000-b.md" in one
          // folder, the first stays.
          if (!chosen || choice_key(n) > choice_key(*chosen)) chosen = n;
        }
      }
      if (!chosen) continue;
      std::string episode = name_text(e.name);
      auto text = read_report_content(root, folder, primary_specialty, episode, *chosen);
      // An unreadable choice leaves the episode out; no earlier report takes its place.
      if (!text) continue;
      // The path is a label, with the shortened person name and a fixed "Reports" whichever folder
      // held the file, so it cannot serve to open the file again.
      out.push_back(
          {display + "/" + primary_specialty + "/" + episode + "/Reports/" + name_text(*chosen), std::move(*text)});
    }
  }
  return out;
}

}  // namespace mv::reports
