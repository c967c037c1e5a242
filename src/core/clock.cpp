/*
 * Gives the current time from one source: wall_now() reads the system clock unless a test has
 * stored a fixed time in an atomic, and the readings in seconds, milliseconds and calendar fields
 * of now go through it, so they follow a set time too.
 */
#include "core/clock.h"

#include <atomic>
#include <limits>

namespace mv::core {

namespace {

using Ticks = WallTime::duration::rep;
// Ticks since the epoch of the time a test set; the smallest value: none set.
constexpr Ticks kUnset = std::numeric_limits<Ticks>::min();
std::atomic<Ticks> fixed_ticks{kUnset};

template <class Unit>
std::uint64_t since_epoch() {
  // The cast cuts toward zero: 1999 ms gives 1 s, and -1500 ms gives -1, which becomes 0 below.
  const auto n = std::chrono::duration_cast<Unit>(wall_now().time_since_epoch()).count();
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

}  // namespace

WallTime wall_now() {
  const Ticks fixed = fixed_ticks.load(std::memory_order_relaxed);
  if (fixed == kUnset) return std::chrono::system_clock::now();
  return WallTime(WallTime::duration(fixed));
}

std::uint64_t unix_seconds_now() { return since_epoch<std::chrono::seconds>(); }
std::uint64_t unix_millis_now() { return since_epoch<std::chrono::milliseconds>(); }

std::tm local_calendar(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

std::tm local_calendar_now() { return local_calendar(std::chrono::system_clock::to_time_t(wall_now())); }

void set_wall_time_for_tests(std::optional<WallTime> t) {
  fixed_ticks.store(t ? t->time_since_epoch().count() : kUnset, std::memory_order_relaxed);
}

}  // namespace mv::core
