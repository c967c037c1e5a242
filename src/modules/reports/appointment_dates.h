#pragma once

// The dates a listing of appointments is asked for: a first and a last day, each optional and
// each included. An appointment's date is the first ten bytes of its datetime ("YYYY-MM-DD"),
// the day the page files it under, so that a listing of some days holds exactly the entries
// the whole listing files under those days.

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace mv::reports {

struct AppointmentDates {
  std::optional<std::string> from;
  std::optional<std::string> to;

  // Whether the range leaves no date out.
  bool whole() const { return !from && !to; }
  // Whether the entry of `datetime` is listed.
  bool holds(std::string_view datetime) const;
};

// The range of the arguments `fromDate` and `toDate`, each a calendar date "YYYY-MM-DD" when
// given; a ValidationError naming the argument when one is not.
core::Result<AppointmentDates> appointment_dates(const std::optional<std::string>& from_date,
                                                 const std::optional<std::string>& to_date);

}  // namespace mv::reports
