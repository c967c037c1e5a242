/*
 * Turns report front matters into a calendar listing sorted by datetime, either as entries or as
 * JSON text. For each report the walk hands over, the front matter is read, reduced to facts and
 * made into an entry; an empty result at one of these steps drops the report. collect_appointments
 * keeps the entries and sorts them, while write_appointments turns each into text at once and
 * sorts small references to those texts. Both are meant to give one order, so the tie rule in
 * write_sorted_listing has to match the stable sort in collect_appointments.
 */
#include "modules/reports/appointments.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <limits>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "core/slices.h"
#include "core/slug.h"
#include "core/text.h"
#include "modules/reports/appointment_fields.h"
#include "modules/reports/appointment_listing.h"
#include "modules/reports/report_walk.h"

namespace mv::reports {

// The creation time wins over the file name and is read in the local time zone, so the result can
// differ between machines. The name is tried in two shapes: "20240315_visit.md" through its
// leading digits and "2024-03-15-visit.md" through its first ten bytes, both giving "2024-03-15".
std::optional<std::string> consultation_date(std::optional<std::uint64_t> created_at, std::string_view filename) {
  // A value above the range of time_t would not survive the cast below, so it counts as no
  // creation time and the file name is tried.
  if (created_at && *created_at <= static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max())) {
    std::time_t t = static_cast<std::time_t>(*created_at);
    std::tm tm{};
    char buf[32];
    if (::localtime_r(&t, &tm) != nullptr && std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm) > 0)
      return std::string(buf);
  }
  std::string_view stem = filename;
  if (stem.ends_with(".md")) stem.remove_suffix(3);
  std::string digits = core::leading_ascii_digits(stem);
  if (digits.size() >= 8) return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
  if (stem.size() >= 10 && stem[4] == '-' && stem[7] == '-') {
    std::string_view head = stem.substr(0, 10);
    // Ten bytes that end inside a character are no date.
    if (!core::is_valid_utf8(head)) return std::nullopt;
    return std::string(head);
  }
  return std::nullopt;
}

std::optional<AppointmentFacts> appointment_facts(std::string_view yaml) {
  // Only a front matter that names an appointment or a consultation can qualify.
  if (yaml.find("appointment_datetime") == std::string_view::npos &&
      yaml.find("consultation") == std::string_view::npos)
    return std::nullopt;
  if (!is_utf8(yaml)) return std::nullopt;
  AppointmentFields fm = appointment_fields_of_yaml(yaml);
  // A front matter without a status passes; one with a status other than ReadyForReview drops out
  // here.
  if (fm.status && *fm.status != ReportStatus::ReadyForReview) return std::nullopt;
  AppointmentFacts facts;
  if (fm.appointment_datetime) {
    std::string_view t = core::trim_white_space(*fm.appointment_datetime);
    // An appointment of white space alone counts as none, so a consultation with a blank one is
    // still listed, under the date appointment_entry works out.
    if (!t.empty()) facts.appointment = std::string(t);
  }
  // Worked out before fm.type is moved into the facts below, which leaves the source string
  // unspecified.
  bool consultation = fm.type && *fm.type == "consultation";
  if (!facts.appointment && !consultation) return std::nullopt;
  facts.type = std::move(fm.type);
  facts.title = std::move(fm.title);
  facts.created_at = fm.created_at;
  return facts;
}

std::optional<AppointmentEntry> appointment_entry(std::string_view patient, std::string_view specialty,
                                                  std::string_view episode, std::string_view filename,
                                                  const AppointmentFacts& facts) {
  AppointmentEntry e;
  if (facts.appointment) {
    e.datetime = *facts.appointment;
    // Set only for an appointment; an entry dated by consultation_date holds a bare day and keeps
    // the default false.
    e.has_time = true;
  } else {
    auto date = consultation_date(facts.created_at, filename);
    if (!date) return std::nullopt;
    e.datetime = std::move(*date);
  }
  e.patient = name_text(patient);
  e.specialty = name_text(specialty);
  e.episode = name_text(episode);
  e.filename = name_text(filename);
  e.title = facts.title;
  e.report_type = facts.type;
  return e;
}

// Appends to both buffers first and then records their new lengths, as item and date take the
// previous record as their start. With texts of 50 and 70 bytes the ends are 50 and 120, and
// item(1) is the 70 bytes from offset 50.
void WrittenPerson::add(const AppointmentEntry& e) {
  write_json(text, e);
  dates += e.datetime;
  ends.push_back({static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(dates.size())});
}

namespace {

// The calendar entry of one report, or none when it does not qualify.
std::optional<AppointmentEntry> appointment_of(const ReportPlace& place, const Dir& folder, const DirEntry& file) {
  auto prefix = read_frontmatter_prefix(folder, file);
  if (!prefix) return std::nullopt;
  auto facts = appointment_facts(prefix->frontmatter());
  if (!facts) return std::nullopt;
  return appointment_entry(place.patient, place.specialty, place.episode, file.name, *facts);
}

// An entry in the sorted listing: which person, which of their entries.
struct Ref {
  std::uint32_t person = 0;
  std::uint32_t item = 0;
};

}  // namespace

std::vector<AppointmentEntry> collect_appointments(const std::filesystem::path& root, unsigned threads) {
  auto items = walk_reports<AppointmentEntry>(
      root, threads, [](const ReportPlace& place, const Dir& folder, const DirEntry& file, auto& out) {
        if (auto e = appointment_of(place, folder, file)) out.push_back(std::move(*e));
      });
  // Datetimes are compared as text, so a bare "2024-03-15" comes before "2024-03-15T09:00", of
  // which it is a prefix.
  std::stable_sort(items.begin(), items.end(),
                   [](const AppointmentEntry& a, const AppointmentEntry& b) { return a.datetime < b.datetime; });
  return items;
}

std::vector<std::string> write_appointments(const std::filesystem::path& root, unsigned threads) {
  // Each person's entries are written to text as the walk meets them, so no entry is held
  // beyond its own report; what is sorted is a small reference per entry.
  auto persons = walk_reports_per_person<WrittenPerson>(
      root, threads,
      [](const ReportPlace& place, const Dir& folder, const DirEntry& file, WrittenPerson& out) {
        if (auto e = appointment_of(place, folder, file)) out.add(*e);
      },
      [](WrittenPerson& p) {
        // Gives back the spare capacity left by appending, because the buffers of all persons are
        // held together until the listing is written.
        p.text.shrink_to_fit();
        p.dates.shrink_to_fit();
        p.ends.shrink_to_fit();
      });
  return write_sorted_listing(std::move(persons));
}

// Sorts references instead of the texts themselves, then copies each text once into its piece. The
// first and last pieces hold the brackets, and slice k fills pieces[k + 1], so joining the pieces
// in order gives one JSON array.
std::vector<std::string> write_sorted_listing(std::vector<WrittenPerson> persons) {
  std::vector<Ref> refs;
  std::size_t total = 0;
  for (const auto& p : persons) total += p.ends.size();
  refs.reserve(total);
  for (std::size_t k = 0; k < persons.size(); ++k)
    for (std::size_t i = 0; i < persons[k].ends.size(); ++i)
      refs.push_back({static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(i)});
  // By datetime; equal ones keep the walk order, as the stable sort of the entries does.
  std::sort(refs.begin(), refs.end(), [&](const Ref& a, const Ref& b) {
    auto da = persons[a.person].date(a.item), db = persons[b.person].date(b.item);
    if (da != db) return da < db;
    return a.person != b.person ? a.person < b.person : a.item < b.item;
  });
  // The dates serve only the sort. Swapping with an empty string releases their memory before the
  // pieces are allocated, where clear() would usually keep the capacity.
  for (auto& p : persons) std::string().swap(p.dates);

  std::size_t n = refs.size();
  // Without entries there is nothing to slice, and the whole array is one piece.
  if (n == 0) return {"[]"};
  std::size_t slices = core::slice_count(n, 4096);
  std::vector<std::string> pieces(slices + 2);
  core::for_each_slice(n, slices, [&](std::size_t k, std::size_t from, std::size_t to) {
    // Starts from one byte per entry for its comma, then adds the text lengths, so the reserve
    // covers the whole piece and appending does not reallocate.
    std::size_t size = to - from;
    for (std::size_t i = from; i < to; ++i) size += persons[refs[i].person].item(refs[i].item).size();
    std::string& t = pieces[k + 1];
    t.reserve(size);
    for (std::size_t i = from; i < to; ++i) {
      // Tests the position in the whole listing, not in the slice: a later slice starts with the
      // comma that parts it from the piece before. Testing against `from` would join two entries
      // without one.
      if (i != 0) t += ',';
      t += persons[refs[i].person].item(refs[i].item);
    }
  });
  pieces.front() = "[";
  pieces.back() = "]";
  return pieces;
}

const core::Record<AppointmentEntry>& AppointmentEntry::record_spec() {
  using E = AppointmentEntry;
  // Built once, on the first call. The names, and which of them may be absent, must stay in step
  // with to_json and write_json: the two optional members are the ones those leave out when empty.
  static const auto spec = core::Record<E>("AppointmentEntry", core::Absent::Omit)
                               .required("patient", &E::patient)
                               .required("specialty", &E::specialty)
                               .required("episode", &E::episode)
                               .required("filename", &E::filename)
                               .required("datetime", &E::datetime)
                               .required("has_time", &E::has_time)
                               .field("title", &E::title)
                               .field("report_type", &E::report_type);
  return spec;
}

// An ordered_json keeps the order of insertion, so "patient" comes first here, while write_json
// puts the keys in name order.
nlohmann::ordered_json to_json(const AppointmentEntry& e) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["patient"] = e.patient;
  j["specialty"] = e.specialty;
  j["episode"] = e.episode;
  j["filename"] = e.filename;
  j["datetime"] = e.datetime;
  j["has_time"] = e.has_time;
  if (e.title) j["title"] = *e.title;
  if (e.report_type) j["report_type"] = *e.report_type;
  return j;
}

// Each key literal carries its own punctuation. "datetime" is always written and opens the object,
// so every later key, optional or not, can start with a comma. A new key belongs at its place in
// name order, and its literal is not escaped, unlike the values.
void write_json(std::string& out, const AppointmentEntry& e) {
  auto key = [&](const char* k, const std::string& v) {
    out += k;
    core::append_json_string(out, v);
  };
  key("{\"datetime\":", e.datetime);
  key(",\"episode\":", e.episode);
  key(",\"filename\":", e.filename);
  out += e.has_time ? ",\"has_time\":true" : ",\"has_time\":false";
  key(",\"patient\":", e.patient);
  if (e.report_type) key(",\"report_type\":", *e.report_type);
  key(",\"specialty\":", e.specialty);
  if (e.title) key(",\"title\":", *e.title);
  out += '}';
}

}  // namespace mv::reports
