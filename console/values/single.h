#pragma once
// The rules of the trainer's Single arithmetic: rounding to a Single, and the whole part.

#include <optional>

namespace console {

// Rounds toward minus infinity.
double wholePart(double x);

// The nearest Single (ties to even), or nothing beyond the Single range.
std::optional<float> tryToSingle(double x);

// The nearest Single (ties to even); beyond the Single range raises the RunFailure Overflow.
float toSingle(double x);

}  // namespace console
