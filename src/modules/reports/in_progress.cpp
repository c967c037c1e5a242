/*
 * Finds the reports of the vault whose front matter has a status, adds company data to them and
 * writes them as JSON. The scan comes first and leaves company, arbodienst and deadline_hours
 * empty; the annotation then fills them in the same items from sources the caller supplies. The
 * JSON shape is spelled out in three places, record_spec, to_json and write_json, so a field added
 * to one has to be added to the others.
 */
#include "modules/reports/in_progress.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "core/text.h"
#include "modules/reports/report_walk.h"

namespace mv::reports {

std::vector<InProgressReport> scan_unreleased_reports(const std::filesystem::path& root, unsigned threads) {
  // The callback captures nothing and hands its results over through `out`, so it holds no state
  // of its own between reports.
  auto items = walk_reports<InProgressReport>(
      root, threads, [](const ReportPlace& place, const Dir& folder, const DirEntry& file, auto& out) {
        auto prefix = read_frontmatter_prefix(folder, file.name);
        if (!prefix) return;
        std::string_view yaml = prefix->frontmatter();
        // A front matter without the word cannot hold a status key: it is released.
        if (yaml.find("status") == std::string_view::npos || !is_utf8(yaml)) return;
        ReportFrontmatter fm = report_frontmatter_of_yaml(yaml);
        // The word may just as well stand in a title or another value, so the parsed field
        // decides.
        if (!fm.status) return;
        InProgressReport r;
        r.patient = name_text(place.patient);
        r.specialty = name_text(place.specialty);
        r.episode = name_text(place.episode);
        r.filename = name_text(file.name);
        r.status = *fm.status;
        r.error = std::move(fm.error);
        r.title = std::move(fm.title);
        r.report_type = std::move(fm.type);
        r.appointment_datetime = std::move(fm.appointment_datetime);
        r.created_at = fm.created_at;
        // A retry needs the job file beside the report: for "a.b.md" that is ".a.b.job.json". Only
        // its presence is checked, not its content.
        r.can_retry = exists_at(folder, job_file_name(file.name));
        out.push_back(std::move(r));
      });
  // File names run downwards and persons upwards within one name: "b.md" of Zed, then "a.md" of
  // Ann, then "a.md" of Bob. Reports equal in both keep the order of the walk.
  std::stable_sort(items.begin(), items.end(), [](const InProgressReport& a, const InProgressReport& b) {
    if (a.filename != b.filename) return a.filename > b.filename;
    return a.patient < b.patient;
  });
  return items;
}

namespace {

// The company of a person: the first active "employed" link, else the first active link,
// else the first link.
std::optional<std::string> chosen_company(const std::vector<CompanyLinkFacts>& links) {
  // Separate passes let a later employed link beat an earlier active one. With A (employed,
  // inactive), B (active, other relationship) and C (employed, active) the answer is C; without C
  // it is B; with A alone it is A.
  for (const auto& l : links)
    if (l.active && l.relationship == "employed") return l.name;
  for (const auto& l : links)
    if (l.active) return l.name;
  if (!links.empty()) return links.front().name;
  return std::nullopt;
}

}  // namespace

void annotate_in_progress_reports(const std::filesystem::path& root, std::vector<InProgressReport>& items,
                                  const AnnotationSources& sources) {
  std::vector<OrganisationFacts> orgs;
  // Either source may be left unset, and calling an empty std::function would throw. Without this
  // one the register counts as empty.
  if (sources.organisations) orgs = sources.organisations(root);
  std::unordered_map<std::string, std::optional<std::string>> agency;
  for (const auto& o : orgs) {
    std::optional<std::string> a;
    // The agency counts only when the organisation refers through it and its name is not blank.
    // The trimming serves the test alone; the name is stored as written.
    if (o.refers_through_arbodienst && o.referral_agency_name &&
        !core::trim_white_space(*o.referral_agency_name).empty())
      a = *o.referral_agency_name;
    // Assignment makes the last organisation of a lower-cased name win, even when it has no agency
    // and so clears an earlier one. The deadlines below follow the same rule, so both values come
    // from the same register entry.
    agency[core::to_lower(o.name)] = std::move(a);
  }
  std::unordered_map<std::string, std::uint32_t> deadlines;
  for (const auto& o : orgs) deadlines[core::to_lower(o.name)] = o.deadline_hours;
  // Remembers the choice for each patient, including the answer that there is no company, so a
  // person with several reports is looked up once.
  std::map<std::string, std::optional<std::string>> company_of;
  for (auto& item : items) {
    auto it = company_of.find(item.patient);
    if (it == company_of.end()) {
      std::optional<std::string> company;
      if (sources.person_companies) {
        if (auto links = sources.person_companies(root, item.patient)) company = chosen_company(*links);
      }
      it = company_of.emplace(item.patient, std::move(company)).first;
    }
    if (it->second) {
      item.company = *it->second;
      // Lower case serves the look-up only; the item shows the company as the person's link spells
      // it.
      std::string key = core::to_lower(*it->second);
      if (auto a = agency.find(key); a != agency.end() && a->second) item.arbodienst = *a->second;
      if (auto d = deadlines.find(key); d != deadlines.end()) item.deadline_hours = d->second;
    }
    // Reached with no deadline when the person has no company or the register does not know it. A
    // value the item already had is kept then.
    if (!item.deadline_hours) item.deadline_hours = 48;
  }
}

const core::Record<InProgressReport>& InProgressReport::record_spec() {
  using R = InProgressReport;
  // The required fields are the ones to_json writes without a test; the others are left out when
  // empty.
  static const auto spec = core::Record<R>("InProgressReport", core::Absent::Omit)
                               .required("patient", &R::patient)
                               .required("specialty", &R::specialty)
                               .required("episode", &R::episode)
                               .required("filename", &R::filename)
                               .required("status", &R::status)
                               .field("error", &R::error)
                               .field("title", &R::title)
                               .field("report_type", &R::report_type)
                               .field("company", &R::company)
                               .field("arbodienst", &R::arbodienst)
                               .field("appointment_datetime", &R::appointment_datetime)
                               .field("created_at", &R::created_at)
                               .field("deadline_hours", &R::deadline_hours)
                               .required("can_retry", &R::can_retry);
  return spec;
}

// An ordered_json keeps the order of insertion, so the members come out as listed here, not in
// name order as write_json gives them.
nlohmann::ordered_json to_json(const InProgressReport& r) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["patient"] = r.patient;
  j["specialty"] = r.specialty;
  j["episode"] = r.episode;
  j["filename"] = r.filename;
  j["status"] = std::string(core::enum_text(r.status));
  if (r.error) j["error"] = *r.error;
  if (r.title) j["title"] = *r.title;
  if (r.report_type) j["report_type"] = *r.report_type;
  if (r.company) j["company"] = *r.company;
  if (r.arbodienst) j["arbodienst"] = *r.arbodienst;
  if (r.appointment_datetime) j["appointment_datetime"] = *r.appointment_datetime;
  if (r.created_at) j["created_at"] = *r.created_at;
  if (r.deadline_hours) j["deadline_hours"] = *r.deadline_hours;
  j["can_retry"] = r.can_retry;
  return j;
}

// Appends to `out` without clearing it, so several reports can go into one text. The name order is
// kept by hand: a new member has to be placed by its name among the lines below.
void write_json(std::string& out, const InProgressReport& r) {
  auto key = [&](const char* k, const std::string& v) {
    out += k;
    core::append_json_string(out, v);
  };
  auto number = [&](const char* k, std::uint64_t v) {
    // The largest 64-bit number has 20 digits, so to_chars cannot run out of room. It writes no
    // terminator, hence the append up to the returned pointer.
    char buf[24];
    out += k;
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  };
  out += '{';
  const char* sep = "";
  // The first member written has no comma before it.
  auto opt_key = [&](const char* k, const std::optional<std::string>& v) {
    if (!v) return;
    out += sep;
    sep = ",";
    key(k, *v);
  };
  opt_key("\"appointment_datetime\":", r.appointment_datetime);
  opt_key("\"arbodienst\":", r.arbodienst);
  // This member is written in every case, so the ones after it can carry their comma in the key
  // text. With neither optional member above, the text starts {"can_retry":false,"episode": when
  // company, created_at and deadline_hours are missing too.
  out += sep;
  out += r.can_retry ? "\"can_retry\":true" : "\"can_retry\":false";
  if (r.company) key(",\"company\":", *r.company);
  if (r.created_at) number(",\"created_at\":", *r.created_at);
  if (r.deadline_hours) number(",\"deadline_hours\":", *r.deadline_hours);
  key(",\"episode\":", r.episode);
  if (r.error) key(",\"error\":", *r.error);
  key(",\"filename\":", r.filename);
  key(",\"patient\":", r.patient);
  if (r.report_type) key(",\"report_type\":", *r.report_type);
  key(",\"specialty\":", r.specialty);
  key(",\"status\":", std::string(core::enum_text(r.status)));
  if (r.title) key(",\"title\":", *r.title);
  out += '}';
}

}  // namespace mv::reports
