#pragma once
// The shared number scanner behind numeric input and scanLeadingNumber.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/values/run_failure.h"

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

// The blanks that the decimal form ignores wherever they stand, and that may follow a typed
// number up to the end of its line.
constexpr bool isNumberBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Scans one number starting at `start`; never reads outside `text` and never throws.
NumberScan scanNumberField(std::string_view text, std::size_t start);

// The run-time failure a scan failure is reported as.
FailureKind failureKindOf(ScanFailure failure);

struct LeadingNumber {
  double value = 0;  // 0 when the text holds no number, and whenever there is a failure
  ScanFailure failure = ScanFailure::None;
};

// The number at the start of `text`, 0 when there is none; what follows is ignored. An
// overflow or a broken suffix rule comes back as the failure instead of a value: what it
// means is the caller's business.
LeadingNumber scanLeadingNumber(std::string_view text);

}  // namespace console
