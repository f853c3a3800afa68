#pragma once
// The rules of the trainer's Single arithmetic: rounding to a Single, and the whole part.

#include <cstdint>
#include <optional>

namespace console {

// Rounds toward minus infinity. Inline and without the C library's floor, which would bring the
// shared libm to start-up. Below 2^52 truncation is exact: above 0 (the picks' products) it is
// the whole part, one conversion there and back; below 0 it lies at most one above x. Zeros,
// magnitudes of 2^52 or more and the infinities are whole already, and a NaN stays one.
constexpr double wholePart(double x) {
  if (x > 0 && x < 0x1p52) [[likely]] {
    return static_cast<double>(static_cast<std::int64_t>(x));
  }
  if (!(x > -0x1p52 && x < 0)) return x;
  const auto truncated = static_cast<double>(static_cast<std::int64_t>(x));
  return truncated > x ? truncated - 1 : truncated;
}

// The nearest Single (ties to even), or nothing beyond the Single range.
std::optional<float> tryToSingle(double x);

// The nearest Single (ties to even); beyond the Single range raises the RunFailure Overflow.
float toSingle(double x);

}  // namespace console
