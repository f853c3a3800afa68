#pragma once
// The local time of day, read through a replaceable function.

namespace console {

struct TimeOfDay {
  int hours, minutes, seconds, hundredths;
};

// The clock is a plain function so that tests can replace it; the default reads the C
// library's local time of day.
using ClockFunction = TimeOfDay (*)();
TimeOfDay localTimeOfDay();
// Replaces the clock that secondsSinceMidnight reads; nullptr restores localTimeOfDay.
void setClock(ClockFunction clock);

// The clock reading in seconds, to the hundredth, as the nearest Single.
float secondsSinceMidnight();

}  // namespace console
