#include "console/values/single.h"

#include <cmath>

#include "console/values/run_failure.h"

namespace console {

namespace {

// Halfway between the largest float and 2^128: from here on rounding gives infinity (the tie
// goes to the even neighbour, which is 2^128).
constexpr double kOverflowBoundary = 0x1.ffffffp127;

}  // namespace

std::optional<float> tryToSingle(double x) {
  // Checked before converting: a double beyond the float range does not convert defined.
  if (std::fabs(x) >= kOverflowBoundary) return std::nullopt;
  return static_cast<float>(x);
}

float toSingle(double x) {
  const std::optional<float> single = tryToSingle(x);
  if (!single) raiseFailure(FailureKind::Overflow, FailurePlace::ToSingle);
  return *single;
}

}  // namespace console
