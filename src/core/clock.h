#pragma once

// The wall clock: every "now" of the program is read here, so that a test can set the time
// instead of waiting for it.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

namespace mv::core {

using WallTime = std::chrono::system_clock::time_point;

// The current time: the system clock, or the time a test has set.
WallTime wall_now();
// Whole seconds / milliseconds since 1970-01-01 00:00 UTC; 0 before 1970.
std::uint64_t unix_seconds_now();
std::uint64_t unix_millis_now();
// The calendar fields of a moment in the computer's time zone.
std::tm local_calendar(std::time_t t);
// The calendar fields of now in the computer's time zone.
std::tm local_calendar_now();

// Sets the time `wall_now` gives (none: the system clock again), for tests.
void set_wall_time_for_tests(std::optional<WallTime> t);

}  // namespace mv::core
