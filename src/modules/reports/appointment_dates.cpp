/*
 * Turns the two optional day arguments of a listing into a checked range and tests datetimes
 * against it, comparing dates as text, which follows calendar order because an accepted bound is
 * zero-padded with the year first.
 */
#include "modules/reports/appointment_dates.h"

#include <chrono>

#include "core/try.h"

namespace mv::reports {

namespace {

// The number of the ASCII digits at `at`, `n` of them; none when one is not a digit.
std::optional<unsigned> digits_at(std::string_view text, std::size_t at, std::size_t n) {
  // Has no bounds check of its own: the caller ensures that `at + n` lies within `text`.
  unsigned value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return value;
}

bool is_calendar_date(std::string_view d) {
  // The size is tested first, so the indexing here and in digits_at stays in range.
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  auto year = digits_at(d, 0, 4), month = digits_at(d, 5, 2), day = digits_at(d, 8, 2);
  if (!year || !month || !day) return false;
  // ok() knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 does not.
  return std::chrono::year_month_day(std::chrono::year(static_cast<int>(*year)), std::chrono::month(*month),
                                     std::chrono::day(*day))
      .ok();
}

core::Status check_date(const std::optional<std::string>& date, std::string_view argument) {
  if (!date || is_calendar_date(*date)) return {};
  return core::fail(
      core::MavrelError::validation(std::string(argument) + " must be a date YYYY-MM-DD, got: '" + *date + "'"));
}

}  // namespace

bool AppointmentDates::holds(std::string_view datetime) const {
  // Without the cut, "2024-05-31T09:00" would sort after a `to` of "2024-05-31" and the last day
  // would be lost.
  std::string_view date = datetime.substr(0, 10);
  return (!from || date >= *from) && (!to || date <= *to);
}

core::Result<AppointmentDates> appointment_dates(const std::optional<std::string>& from_date,
                                                 const std::optional<std::string>& to_date) {
  // When both are malformed, the error names fromDate.
  MV_TRY_VOID(check_date(from_date, "fromDate"));
  MV_TRY_VOID(check_date(to_date, "toDate"));
  return AppointmentDates{from_date, to_date};
}

}  // namespace mv::reports
