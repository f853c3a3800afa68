#include "console/values/clock.h"

#include <sys/time.h>
#include <time.h>

#include "console/values/single.h"

namespace console {

namespace {

ClockFunction currentClock = localTimeOfDay;

}  // namespace

TimeOfDay localTimeOfDay() {
  // Through the C library, so that a preloaded fake clock is honoured. The one system call
  // outside console/posix: the web build shares it (see the README's Layout).
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 10000)};
}

void setClock(ClockFunction clock) {
  currentClock = clock != nullptr ? clock : localTimeOfDay;
}

float secondsSinceMidnight() {
  const TimeOfDay t = currentClock();
  const int hundredths = ((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
  return toSingle(hundredths / 100.0);
}

}  // namespace console
