#include "modules/reports/appointments.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/json_util.h"
#include "core/slug.h"
#include "core/text.h"
#include "modules/reports/report_frontmatter.h"
#include "modules/reports/report_walk.h"

namespace mv::reports {

std::optional<std::string> consultation_date(std::optional<std::uint64_t> created_at, std::string_view filename) {
  if (created_at && *created_at <= static_cast<std::uint64_t>(std::numeric_limits<std::time_t>::max())) {
    std::time_t t = static_cast<std::time_t>(*created_at);
    std::tm tm{};
    char buf[32];
    if (::localtime_r(&t, &tm) != nullptr && std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm) > 0) return std::string(buf);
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

std::vector<AppointmentEntry> collect_appointments(const std::filesystem::path& root, unsigned threads) {
  auto items = walk_reports<AppointmentEntry>(
      root, threads, [](const ReportPlace& place, const Dir& folder, const DirEntry& file, auto& out) {
        auto prefix = read_frontmatter_prefix(folder, file.name);
        if (!prefix) return;
        std::string_view yaml = prefix->frontmatter();
        // Only a front matter that names an appointment or a consultation can qualify.
        if (yaml.find("appointment_datetime") == std::string_view::npos &&
            yaml.find("consultation") == std::string_view::npos)
          return;
        if (!is_utf8(yaml)) return;
        ReportFrontmatter fm = report_frontmatter_of_yaml(yaml);
        if (fm.status && *fm.status != ReportStatus::ReadyForReview) return;
        std::optional<std::string_view> appointment;
        if (fm.appointment_datetime) {
          std::string_view t = core::trim_white_space(*fm.appointment_datetime);
          if (!t.empty()) appointment = t;
        }
        bool consultation = fm.type && *fm.type == "consultation";
        if (!appointment && !consultation) return;
        AppointmentEntry e;
        if (appointment) {
          e.datetime = std::string(*appointment);
          e.has_time = true;
        } else {
          auto date = consultation_date(fm.created_at, file.name);
          if (!date) return;
          e.datetime = std::move(*date);
        }
        e.patient = name_text(place.patient);
        e.specialty = name_text(place.specialty);
        e.episode = name_text(place.episode);
        e.filename = name_text(file.name);
        e.title = std::move(fm.title);
        e.report_type = std::move(fm.type);
        out.push_back(std::move(e));
      });
  std::stable_sort(items.begin(), items.end(),
                   [](const AppointmentEntry& a, const AppointmentEntry& b) { return a.datetime < b.datetime; });
  return items;
}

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
