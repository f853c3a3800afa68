#pragma once
// The text form of a Single: sign character, then at most 7 significant digits; " inf",
// "-inf" and " nan" for the values that have no digits.

#include <string>

namespace console {

// Writes the text form into `out` (at least 13 bytes) and returns its length.
std::size_t numberTextTo(char* out, float value);

std::string numberText(float value);

}  // namespace console
