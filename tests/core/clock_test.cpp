#include <gtest/gtest.h>

#include <chrono>

#include "core/clock.h"
#include "modules/time_tracking/time_log.h"
#include "support/temp_dir.h"

namespace mv::core {
namespace {

// Puts the system clock back when the test ends, whatever it asserted.
struct SetClock {
  explicit SetClock(WallTime t) { set_wall_time_for_tests(t); }
  ~SetClock() { set_wall_time_for_tests(std::nullopt); }
};

TEST(Clock, ASetTimeIsWhatEveryNowReads) {
  const WallTime at = WallTime(std::chrono::milliseconds(1709642096789));  // 2024-03-05 12:34:56.789 UTC
  {
    SetClock fixed(at);
    EXPECT_EQ(unix_seconds_now(), 1709642096u);
    EXPECT_EQ(unix_millis_now(), 1709642096789u);
    const std::tm local = local_calendar_now();
    const std::tm expected = local_calendar(1709642096);
    EXPECT_EQ(local.tm_mday, expected.tm_mday);
    EXPECT_EQ(local.tm_hour, expected.tm_hour);

    // A time entry booked now carries the set time.
    test::TempDir vault;
    auto entry = time_tracking::insert_time_entry(vault.path(), "2024-03-05", 30, "private", std::nullopt, std::nullopt,
                                                  std::nullopt);
    ASSERT_TRUE(entry) << entry.error().text();
    EXPECT_EQ(entry->created_at, 1709642096u);
  }
  // Without a set time the system clock is read again.
  EXPECT_GT(unix_seconds_now(), 1709642096u);
}

}  // namespace
}  // namespace mv::core
