#pragma once

// The pieces of the calendar's listing shared by the walk over every report and the cache of
// the reports' fields: what a report's front matter gives the calendar, the entry made of it,
// and the writing of the sorted listing from each person's entries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/reports/appointments.h"

namespace mv::reports {

// What the calendar takes from a report that can be listed: its appointment (trimmed, never
// empty), type, title and creation time.
struct AppointmentFacts {
  std::optional<std::string> appointment;
  std::optional<std::string> type;
  std::optional<std::string> title;
  std::optional<std::uint64_t> created_at;
  bool operator==(const AppointmentFacts&) const = default;
};

// The facts of the front matter `yaml`; none when the report cannot be listed (released or
// failed, neither an appointment nor a consultation, or not UTF-8).
std::optional<AppointmentFacts> appointment_facts(std::string_view yaml);

// The calendar entry of the report `filename` in the episode `episode` of the specialty
// `specialty` of the person folder `patient` (names as their bytes); none when it has no date (a
// consultation without appointment whose creation time and name give none). The date of such a
// consultation is the local calendar date of its creation, so it is worked out here, when the
// listing is written, not kept.
std::optional<AppointmentEntry> appointment_entry(std::string_view patient, std::string_view specialty,
                                                  std::string_view episode, std::string_view filename,
                                                  const AppointmentFacts& facts);

// One person's entries, already written: their texts and their datetimes one after another,
// and where each ends.
struct WrittenPerson {
  std::string text;
  std::string dates;
  struct End {
    std::uint32_t text = 0;
    std::uint32_t date = 0;
  };
  std::vector<End> ends;

  void add(const AppointmentEntry& e);
  std::string_view item(std::size_t i) const {
    std::size_t from = i ? ends[i - 1].text : 0;
    return std::string_view(text).substr(from, ends[i].text - from);
  }
  std::string_view date(std::size_t i) const {
    std::size_t from = i ? ends[i - 1].date : 0;
    return std::string_view(dates).substr(from, ends[i].date - from);
  }
};

// The compact JSON text of the listing of every person's entries (persons in walk order, each
// one's in its walk order), sorted by datetime with equal ones in that order, in pieces.
std::vector<std::string> write_sorted_listing(std::vector<WrittenPerson> persons);

}  // namespace mv::reports
