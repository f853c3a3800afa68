#pragma once
// The shared number scanner behind numeric input and scanLeadingNumber.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

enum class ScanFailure : std::uint8_t { None, Overflow, TypeMismatch };

struct NumberScan {
  double value = 0;  // 0 when failure is Overflow; never -0
  // First position after the number and its suffix. Whitespace after the last character of the
  // number is not consumed; with no number at all, end stands after the leading blanks.
  std::size_t end = 0;
  // Decimal form with at least one mantissa digit, no point and no exponent. The two range
  // facts (-32768..32767, -2147483648..2147483647) are only set for such a number, never for a
  // radix form.
  bool plainInteger = false;
  bool fitsInt16 = false;
  bool fitsInt32 = false;
  ScanFailure failure = ScanFailure::None;
};

// Scans one number starting at `start`; never reads outside `text` and never throws.
NumberScan scanNumberField(std::string_view text, std::size_t start);

// The number at the start of `text`, 0 when there is none; what follows is ignored.
// An overflow or a broken suffix rule raises the RunFailure Overflow or TypeMismatch.
double scanLeadingNumber(std::string_view text);

}  // namespace console
