#pragma once
// The one pseudo-random source of a run and the numeric helpers of the trainer's arithmetic.

#include <cstdint>

namespace console {

class RandomSource {
 public:
  float next();
  void seed(double value);
  void seedFromClock();
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = 327680;
};

// Rounds toward minus infinity.
double wholePart(double x);

// The nearest Single (ties to even); beyond the Single range raises the RunFailure Overflow.
float toSingle(double x);

// A pick: the whole part of (random * n), formed exactly in binary64.
inline int pick(RandomSource& random, int n) {
  return static_cast<int>(wholePart(static_cast<double>(random.next()) * n));
}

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
