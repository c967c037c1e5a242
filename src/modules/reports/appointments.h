#pragma once

// The appointment calendar: every released or ready-for-review report that carries an
// appointment date and time, and every consultation report, dated.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/record.h"

namespace mv::reports {

struct AppointmentEntry {
  std::string patient;
  std::string specialty;
  std::string episode;
  std::string filename;
  std::string datetime;
  bool has_time = false;
  std::optional<std::string> title;
  std::optional<std::string> report_type;
  bool operator==(const AppointmentEntry&) const = default;
  // The JSON form of to_json (written by hand there, for speed), as the page is told it.
  static const core::Record<AppointmentEntry>& record_spec();
};

// Sorted by datetime ascending (stable); never fails. Each report is read only up to its
// front matter's closing line, and only front matters that can qualify are parsed.
std::vector<AppointmentEntry> collect_appointments(const std::filesystem::path& root, unsigned threads = 0);

// The compact JSON text of that listing (the array of `write_json` of each entry), in pieces
// to be written one after another. Each person's entries are written as the walk meets them;
// the entries themselves are never held all at once.
std::vector<std::string> write_appointments(const std::filesystem::path& root, unsigned threads = 0);

// The date of a consultation without appointment, from created_at (local calendar date) or
// from the file name; none when neither gives one.
std::optional<std::string> consultation_date(std::optional<std::uint64_t> created_at, std::string_view filename);

nlohmann::ordered_json to_json(const AppointmentEntry& e);
// The compact text of `to_json(e)` as a JSON value writes it (keys in name order).
void write_json(std::string& out, const AppointmentEntry& e);

}  // namespace mv::reports
