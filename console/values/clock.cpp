#include "console/values/clock.h"

#ifdef _WIN32
#include <sys/timeb.h>
#else
#include <sys/time.h>
#endif
#include <time.h>

#include "console/values/single.h"

namespace console {

namespace {

ClockFunction currentClock = localTimeOfDay;

}  // namespace

#ifdef _WIN32
TimeOfDay localTimeOfDay() {
  // The C runtime's 64-bit calls: Windows's long, and so timeval's seconds, is 32 bits wide and
  // ends in 2038. Through the C runtime, so that a clock faked for the whole system is honoured.
  __timeb64 now{};
  _ftime64_s(&now);
  tm local{};
  _localtime64_s(&local, &now.time);
  return {local.tm_hour, local.tm_min, local.tm_sec, now.millitm / 10};
}
#else
TimeOfDay localTimeOfDay() {
  // Through the C library, so that a preloaded fake clock is honoured. The one system call
  // outside console/posix: the web build shares it (see the README's Layout).
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000)};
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
