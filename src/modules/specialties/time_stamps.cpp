/*
 * Takes a moment as seconds and nanoseconds, fills in its local calendar fields once, and formats
 * dates, file stamps and full timestamps from those stored fields. Texts made from one LocalTime
 * therefore agree with each other.
 */
#include "modules/specialties/time_stamps.h"

#include "core/clock.h"

#include <cstdio>
#include <cstdlib>

namespace mv::specialties {

namespace {

// Fills from the right over zeros: digits(7, 2) gives "07". Digits beyond the width are dropped
// from the left.
std::string digits(long v, int width) {
  std::string s(static_cast<std::size_t>(width), '0');
  for (int i = width - 1; i >= 0 && v > 0; --i, v /= 10)
    s[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  return s;
}

}  // namespace

LocalTime local_time_at(std::int64_t seconds, long nanos) {
  LocalTime t;
  t.seconds = seconds;
  t.nanos = nanos;
  std::time_t tt = static_cast<std::time_t>(seconds);
  localtime_r(&tt, &t.local);
  return t;
}

LocalTime local_now() {
  const auto since = core::wall_now().time_since_epoch();
  // Rounding down, not toward zero, keeps the nanoseconds between 0 and 999999999 even before
  // 1970.
  const auto secs = std::chrono::floor<std::chrono::seconds>(since);
  return local_time_at(secs.count(), static_cast<long>(std::chrono::nanoseconds(since - secs).count()));
}

std::string local_date(const LocalTime& t) {
  return digits(t.local.tm_year + 1900, 4) + "-" + digits(t.local.tm_mon + 1, 2) + "-" + digits(t.local.tm_mday, 2);
}

std::string note_stamp(const LocalTime& t) {
  return local_date(t) + "_" + digits(t.local.tm_hour, 2) + digits(t.local.tm_min, 2);
}

std::string two_digit_second(const LocalTime& t) { return digits(t.local.tm_sec, 2); }

std::string rfc3339(const LocalTime& t) {
  std::string s = local_date(t) + "T" + digits(t.local.tm_hour, 2) + ":" + digits(t.local.tm_min, 2) + ":" +
                  digits(t.local.tm_sec, 2);
  if (t.nanos != 0) {
    // Padded to nine digits first, so 250000000 can be cut to "250".
    std::string frac = digits(t.nanos, 9);
    if (t.nanos % 1000000 == 0)
      frac.resize(3);
    else if (t.nanos % 1000 == 0)
      frac.resize(6);
    s += "." + frac;
  }
  long off = t.local.tm_gmtoff;
  s += off < 0 ? "-" : "+";
  // The sign is already written; -12600 gives "-03:30".
  off = std::labs(off);
  s += digits(off / 3600, 2) + ":" + digits((off % 3600) / 60, 2);
  return s;
}

}  // namespace mv::specialties
