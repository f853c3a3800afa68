#include "console/values/clock.h"

#ifdef _WIN32
#include <sys/timeb.h>
#else
#include <sys/time.h>
#endif
#include <time.h>

#include <chrono>

#include "console/values/single.h"

namespace console {

namespace {

ClockFunction currentClock = localTimeOfDay;

// A count of seconds and microseconds taken as a time of day, as the count is in UTC.
TimeOfDay timeOfDayIn(long long seconds, long long microseconds) {
  constexpr long long kDay = 24LL * 60 * 60;
  const int inDay = static_cast<int>((seconds % kDay + kDay) % kDay);
  return {inDay / 3600, inDay / 60 % 60, inDay % 60, static_cast<int>(microseconds / 10000)};
}

}  // namespace

#ifdef _WIN32
TimeOfDay localTimeOfDay() {
  // The C runtime's 64-bit calls: Windows's long, and so timeval's seconds, is 32 bits wide and
  // ends in 2038. Through the C runtime, so that a clock faked for the whole system is honoured.
  __timeb64 now{};
  _ftime64_s(&now);
  tm local{};
  if (_localtime64_s(&local, &now.time) == 0) {
    return {local.tm_hour, local.tm_min, local.tm_sec, now.millitm / 10};
  }
  // No local time for it (past the year 3000): the time of day in UTC, never midnight.
  return timeOfDayIn(now.time, now.millitm * 1000LL);
}
#else
TimeOfDay localTimeOfDay() {
  // Through the C library, so that a preloaded fake clock is honoured. The one system call
  // outside console/posix: the web build shares it (see the README's Layout).
  timeval now{};
  if (gettimeofday(&now, nullptr) == 0) {
    tm local{};
    const time_t seconds = now.tv_sec;
    if (localtime_r(&seconds, &local) != nullptr) {
      return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000)};
    }
    // No local time for it (no time zone data for so far ahead): the time of day in UTC.
    return timeOfDayIn(now.tv_sec, now.tv_usec);
  }
  // The wall clock cannot be read (a 32-bit time past 2038). Taken as midnight, every run
  // would ask the same questions; the time since the machine started differs from run to run.
  const auto sinceStart = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
  return timeOfDayIn(sinceStart / 1000000, sinceStart % 1000000);
}
#endif

void setClock(ClockFunction clock) {
  currentClock = clock != nullptr ? clock : localTimeOfDay;
}

float secondsSinceMidnight() {
  const TimeOfDay t = currentClock();
  const int hundredths = ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
  return toSingle(hundredths / 100.0);
}

}  // namespace console
