#include "console/random.h"

#include <sys/time.h>
#include <time.h>

#include <bit>
#include <cfloat>
#include <cmath>

#include "console/run_failure.h"

namespace console {

namespace {

constexpr std::uint32_t kMultiplier = 0xFD43FD;
constexpr std::uint32_t kIncrement = 0xC39EC3;
constexpr std::uint32_t kStateMask = 0xFFFFFF;
constexpr float kStateScale = 1.0f / 16777216.0f;

// Halfway between the largest float and 2^128: from here on rounding gives infinity (the tie
// goes to the even neighbour, which is 2^128).
constexpr double kOverflowBoundary = 0x1.ffffffp127;

ClockFunction currentClock = localTimeOfDay;

}  // namespace

float RandomSource::next() {
  // Unsigned wrap-around is the arithmetic we want; only the low 24 bits are kept.
  state_ = (state_ * kMultiplier + kIncrement) & kStateMask;
  return static_cast<float>(state_) * kStateScale;
}

void RandomSource::seed(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto high = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
  const auto low = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
  state_ = (state_ & 0xFF) | ((high ^ low) << 8);
}

void RandomSource::seedFromClock() {
  seed(static_cast<double>(secondsSinceMidnight()));
}

double wholePart(double x) {
  return std::floor(x);
}

float toSingle(double x) {
  // Checked before converting: a double beyond the float range does not convert defined.
  if (std::fabs(x) >= kOverflowBoundary) raiseFailure(FailureKind::Overflow);
  return static_cast<float>(x);
}

TimeOfDay localTimeOfDay() {
  // Through the C library, so that a preloaded fake clock is honoured.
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
