#pragma once

// One moment of the computer's clock with its local calendar fields and UTC offset, and the
// text forms the consultation files use.

#include <cstdint>
#include <ctime>
#include <string>

namespace mv::specialties {

struct LocalTime {
  std::int64_t seconds = 0;  // since 1970-01-01 UTC
  long nanos = 0;
  std::tm local{};  // local calendar fields (tm_gmtoff holds the offset)
};

LocalTime local_now();
LocalTime local_time_at(std::int64_t seconds, long nanos);

// 2025-03-07T14:05:09+01:00, with ".250" / ".123456700" style fractions only when non-zero.
std::string rfc3339(const LocalTime& t);
// 2025-03-07_1405
std::string note_stamp(const LocalTime& t);
// 2025-03-07
std::string local_date(const LocalTime& t);
// "33": the two-digit second.
std::string two_digit_second(const LocalTime& t);

}  // namespace mv::specialties
