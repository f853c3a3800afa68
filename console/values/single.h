#pragma once
// The rules of the trainer's Single arithmetic: rounding to a Single, and the whole part.

#include <cstdint>
#include <optional>

namespace console {

// Rounds toward minus infinity. Inline and without the C library's floor, which would bring the
// shared libm to start-up: a magnitude of 2^52 or more is whole already (as are the infinities,
// and a NaN stays one); below it, truncation is exact and lies at most one above x. For the
// picks' positive products that is one conversion there and back.
constexpr double wholePart(double x) {
  if (!(x > -0x1p52 && x < 0x1p52)) return x;
  const auto truncated = static_cast<double>(static_cast<std::int64_t>(x));
  if (truncated == x) return x;  // keeps -0
  return truncated > x ? truncated - 1 : truncated;
}

// The nearest Single (ties to even), or nothing beyond the Single range.
std::optional<float> tryToSingle(double x);

// The nearest Single (ties to even); beyond the Single range raises the RunFailure Overflow.
float toSingle(double x);

}  // namespace console
