// The clock's readings when the C library's wall clock or its local time fails. The test
// program defines gettimeofday and localtime_r itself, which the clock then calls in place of
// the C library's: each can be made to fail here, and the shipped program has no such switch.

#include "console/values/clock.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <time.h>

#include <chrono>

namespace {

bool wallClockFails = false;
bool localTimeFails = false;
// 2040-01-01 12:34:56.78 UTC: past the end of a 32-bit time.
constexpr long long kWallSeconds = 2209034096LL;
constexpr int kWallMicroseconds = 780000;
// The local time zone of the test: an hour east of UTC.
constexpr time_t kZoneOffset = 3600;

}  // namespace

extern "C" int gettimeofday(timeval* __restrict now, void* __restrict) noexcept {
  if (wallClockFails) return -1;
  now->tv_sec = static_cast<time_t>(kWallSeconds);
  now->tv_usec = kWallMicroseconds;
  return 0;
}

extern "C" tm* localtime_r(const time_t* __restrict seconds, tm* __restrict local) noexcept {
  if (localTimeFails) return nullptr;
  const time_t shifted = *seconds + kZoneOffset;
  return gmtime_r(&shifted, local);
}

namespace {

// Hundredths since midnight.
long long hundredthsOf(const console::TimeOfDay& t) {
  return ((t.hours * 60LL + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

// The monotonic clock in hundredths since some midnight, as the fallback reads it.
long long monotonicHundredths() {
  const long long hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count() /
                               10;
  return hundredths % (86400LL * 100);
}

class FailingClock : public ::testing::Test {
 protected:
  void TearDown() override { wallClockFails = localTimeFails = false; }
};

TEST_F(FailingClock, AWorkingClockGivesTheLocalTimeOfDay) {
  const console::TimeOfDay t = console::localTimeOfDay();
  EXPECT_EQ(hundredthsOf(t), hundredthsOf({13, 34, 56, 78}));
}

TEST_F(FailingClock, NoLocalTimeGivesTheTimeOfDayInUtc) {
  localTimeFails = true;
  const console::TimeOfDay t = console::localTimeOfDay();
  EXPECT_EQ(hundredthsOf(t), hundredthsOf({12, 34, 56, 78}));
}

// A wall clock that cannot be read is never taken as midnight, where every run would ask the
// same questions: the time since the machine started is read instead.
TEST_F(FailingClock, AFailedWallClockGivesTheMonotonicClock) {
  for (const bool noLocalTime : {false, true}) {
    wallClockFails = true;
    localTimeFails = noLocalTime;
    const long long before = monotonicHundredths();
    const console::TimeOfDay t = console::localTimeOfDay();
    const long long after = monotonicHundredths();
    EXPECT_TRUE(t.hours >= 0 && t.hours < 24 && t.minutes >= 0 && t.minutes < 60 &&
                t.seconds >= 0 && t.seconds < 60 && t.hundredths >= 0 && t.hundredths < 100);
    // Between the two readings around it, through midnight if it comes between.
    constexpr long long kDay = 8640000;
    const long long since = (hundredthsOf(t) - before + kDay) % kDay;
    EXPECT_LE(since, (after - before + kDay) % kDay) << noLocalTime;
  }
}

}  // namespace
