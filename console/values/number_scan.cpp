#include "console/values/number_scan.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace console {

namespace {

constexpr int kMaxSignificantDigits = 18;
constexpr int kMaxExponent = 32767;

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value of `c` as a digit of `base` (8 or 16), or -1.
int radixDigit(char c, unsigned base) {
  if (c >= '0' && c <= '7') return c - '0';
  if (base == 8) return -1;
  if (c == '8' || c == '9') return c - '0';
  const char u = upper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// «&H», «&O» or «&»; `pos` stands on the «&». Blanks end the number.
NumberScan scanRadix(std::string_view text, std::size_t pos) {
  NumberScan scan;
  std::size_t i = pos + 1;
  unsigned base = 8;
  if (i < text.size() && upper(text[i]) == 'H') {
    base = 16;
    ++i;
  } else if (i < text.size() && upper(text[i]) == 'O') {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Digits past 32 bits saturate at FFFFFFFF: such a number then fails the «&» suffix rule
  // instead of wrapping round to a small value that would pass it.
  std::uint32_t digits = 0;
  for (; i < text.size(); ++i) {
    const int d = radixDigit(text[i], base);
    if (d < 0) break;
    const auto digit = static_cast<std::uint32_t>(d);
    digits = digits > (UINT32_MAX - digit) / base ? UINT32_MAX : digits * base + digit;
  }
  const std::uint32_t bits = negative ? 0u - digits : digits;
  // Two's complement reading; 0..65535 is taken as a 16-bit integer.
  const std::int32_t value =
      bits <= 0xFFFFu ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits);
  scan.value = value;

  if (i < text.size()) {
    const char suffix = text[i];
    if (suffix == '#' || suffix == '!') {
      ++i;
    } else if (suffix == '%') {
      ++i;
      if (value < -32768 || value > 32767) scan.failure = ScanFailure::TypeMismatch;
    } else if (suffix == '&') {
      ++i;
      const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
      if (digits > limit) scan.failure = ScanFailure::TypeMismatch;
      const auto magnitude = static_cast<std::int64_t>(digits);
      scan.value = static_cast<double>(negative ? -magnitude : magnitude);
    }
  }
  scan.end = i;
  return scan;
}

// The nearest double to digits × 10^exponent, where `digits` holds 1 to 18 decimal digits
// without a leading zero. False when that lies beyond the largest finite double.
bool decimalToDouble(const char* digits, int count, std::int64_t exponent, double& value) {
  // The value lies in [10^(magnitude-1), 10^magnitude): far outside the double range the answer
  // is known, and the exponent written below stays short.
  const std::int64_t magnitude = count + exponent;
  if (magnitude > 310) return false;
  if (magnitude < -330) {
    value = 0;
    return true;
  }
  // Up to 15 digits and the powers of ten to 10^22 are exact doubles, so one multiplication or
  // division rounds correctly: the usual short numbers need no text conversion.
  static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double");
  if (count <= 15 && exponent >= -22 && exponent <= 22) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t mantissa = 0;
    for (int k = 0; k < count; ++k)
      mantissa = mantissa * 10 + static_cast<unsigned>(digits[k] - '0');
    const auto m = static_cast<double>(mantissa);
    value = exponent < 0 ? m / kPowersOfTen[-exponent] : m * kPowersOfTen[exponent];
    return true;
  }
  char buffer[kMaxSignificantDigits + 8];
  char* out = buffer;
  for (int k = 0; k < count; ++k) *out++ = digits[k];
  *out++ = 'e';
  out = std::to_chars(out, buffer + sizeof buffer, exponent).ptr;
  // The C library's strtod rounds correctly, whatever the number of digits. from_chars would
  // do as well, but it brings the C++ library's memory resources along, whose set-up every
  // start of the program would pay. strtod stops at the end of the buffer's number: it is
  // followed by a nul here. It is exact only under the "C" numeric locale, which the program
  // keeps: it never sets LC_NUMERIC (only LC_CTYPE, for a moment, to learn the terminal's
  // character set).
  *out = '\0';
  const double scanned = std::strtod(buffer, nullptr);
  if (std::isinf(scanned)) return false;
  value = scanned;  // zero when it rounded to zero
  return true;
}

// The decimal form. Whitespace among its characters is ignored; `end` is left just after the
// last character that belongs to the number (or its suffix), so trailing whitespace stays
// unconsumed.
NumberScan scanDecimal(std::string_view text, std::size_t pos) {
  NumberScan scan;
  std::size_t i = pos;
  std::size_t end = pos;
  auto skipBlanks = [&] {
    while (i < text.size() && isNumberBlank(text[i])) ++i;
  };
  auto peek = [&] {
    skipBlanks();
    return i < text.size() ? text[i] : '\0';
  };
  auto take = [&] { end = ++i; };

  bool negative = false;
  if (const char c = peek(); c == '+' || c == '-') {
    negative = c == '-';
    take();
  }

  // Significant digits kept, and the power of ten that scales them to the written value. The
  // scale counts characters, so it cannot overflow 64 bits.
  char digits[kMaxSignificantDigits];
  int kept = 0;
  std::int64_t scale = 0;
  bool anyDigit = false;
  bool point = false;
  bool exponent = false;
  bool ended = false;
  for (;;) {
    const char c = peek();
    if (isDigit(c)) {
      anyDigit = true;
      if (kept == 0 && c == '0') {
        if (point) --scale;
      } else if (kept < kMaxSignificantDigits) {
        digits[kept++] = c;
        if (point) --scale;
      } else if (!point) {
        ++scale;  // dropped, but still a place of the whole part
      }
      take();
    } else if (c == '.' && !point) {
      point = true;
      take();
    } else {
      if (c == '.' && !anyDigit) {
        // A second point with no digit before it still belongs to the number, which ends
        // there as 0.
        take();
        ended = true;
      }
      break;
    }
  }

  std::int64_t power = 0;
  if (const char c = ended ? '\0' : upper(peek()); c == 'E' || c == 'D') {
    exponent = true;
    take();
    bool negativePower = false;
    if (const char sign = peek(); sign == '+' || sign == '-') {
      negativePower = sign == '-';
      take();
    }
    while (isDigit(peek())) {
      power = std::min<std::int64_t>(power * 10 + (text[i] - '0'), kMaxExponent);
      take();
    }
    if (negativePower) power = -power;
  }

  double value = 0;
  bool overflow = false;
  if (kept > 0) {
    overflow = !decimalToDouble(digits, kept, scale + power, value);
    if (negative && value != 0) value = -value;
  }
  scan.value = overflow ? 0 : value;
  scan.plainInteger = anyDigit && !point && !exponent;
  scan.fitsInt16 = scan.plainInteger && value >= -32768.0 && value <= 32767.0;
  scan.fitsInt32 = scan.plainInteger && value >= -2147483648.0 && value <= 2147483647.0;

  switch (peek()) {
    case '#':
    case '!':
      take();
      break;
    case '%':
      take();
      if (!scan.fitsInt16) scan.failure = ScanFailure::TypeMismatch;
      break;
    case '&':
      take();
      if (!scan.fitsInt32) scan.failure = ScanFailure::TypeMismatch;
      break;
    default:
      break;
  }
  if (overflow) scan.failure = ScanFailure::Overflow;
  scan.end = end;
  return scan;
}

// The most usual answer, one to nine digits that end the text, as the decimal form would scan
// it: a plain integer, with no point, exponent, suffix or blank to look for. Nothing otherwise.
std::optional<NumberScan> scanShortDigits(std::string_view text, std::size_t pos) {
  if (pos == text.size() || text.size() - pos > 9) return std::nullopt;
  std::uint32_t whole = 0;
  for (std::size_t i = pos; i < text.size(); ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    whole = whole * 10 + static_cast<std::uint32_t>(text[i] - '0');
  }
  NumberScan scan;
  scan.value = whole;
  scan.end = text.size();
  scan.plainInteger = true;
  scan.fitsInt16 = whole <= 32767;
  scan.fitsInt32 = true;  // nine digits at most
  return scan;
}

}  // namespace

NumberScan scanNumberField(std::string_view text, std::size_t start) {
  std::size_t i = start < text.size() ? start : text.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  if (i < text.size() && text[i] == '&') return scanRadix(text, i);
  if (const std::optional<NumberScan> digits = scanShortDigits(text, i)) return *digits;
  return scanDecimal(text, i);
}

FailureKind failureKindOf(ScanFailure failure) {
  return failure == ScanFailure::Overflow ? FailureKind::Overflow : FailureKind::TypeMismatch;
}

LeadingNumber scanLeadingNumber(std::string_view text) {
  const NumberScan scan = scanNumberField(text, 0);
  if (scan.failure != ScanFailure::None) return LeadingNumber{0, scan.failure};
  return LeadingNumber{scan.value, ScanFailure::None};
}

}  // namespace console
