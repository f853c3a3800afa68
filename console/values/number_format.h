#pragma once
// The text form of a Single: sign character, then at most 7 significant digits; " inf",
// "-inf" and " nan" for the values that have no digits.

#include <cstddef>
#include <string>

namespace console {

// The longest text form, that of a negative value in the scientific layout: "-1.234568E+38".
inline constexpr std::size_t kNumberTextSize = 13;

// Writes the text form into `out` (at least kNumberTextSize bytes) and returns its length.
std::size_t numberTextTo(char* out, float value);

std::string numberText(float value);

}  // namespace console
