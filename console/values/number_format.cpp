#include "console/values/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <version>

#if !defined(__cpp_lib_to_chars)
// libc++ before 14 has no floating-point to_chars; the C library's printf rounds the exact
// value correctly too (checked against to_chars on every test vector and millions of floats).
#include <cstdio>
#endif

namespace console {

namespace {

constexpr int kShownDigits = 7;
// The wide form that the shown digits are taken from: 16 significant digits, laid out by
// to_chars as "d.ddddddddddddddde+XX".
constexpr int kWideDecimals = 15;
constexpr int kLayoutLimit = 7;  // fixed layout: at most 7 places before and after the point
constexpr float kWholeLimit = 10000000.0f;
// The longest layout is the scientific one: the sign, the digits with a point after the first,
// then "E", the exponent's sign and two digits. The fixed one takes the sign, the point and at
// most 7 digits.
static_assert(kNumberTextSize == 1 + kShownDigits + 1 + 4);
static_assert(kNumberTextSize > 1 + 1 + kLayoutLimit);

// Writes the exponent with its sign and two digits; a float's lies within -45 to +38.
char* putExponent(char* p, int exponent) {
  *p++ = exponent < 0 ? '-' : '+';
  if (exponent < 0) exponent = -exponent;
  *p++ = static_cast<char>('0' + exponent / 10);
  *p++ = static_cast<char>('0' + exponent % 10);
  return p;
}

}  // namespace

std::size_t numberTextTo(char* out, float value) {
  // No decimal form: fixed texts of the same shape, sign place first.
  if (std::isnan(value) || std::isinf(value)) {
    const std::string_view text = std::isnan(value) ? " nan" : value < 0 ? "-inf" : " inf";
    return text.copy(out, text.size());
  }

  char* p = out;
  *p++ = value < 0 ? '-' : ' ';

  // Whole numbers below 10^7 (counts, digits, scores: most of what the trainer shows) are
  // exactly their own decimal digits, without a point; zero is one of them.
  const float magnitude = std::fabs(value);
  if (magnitude < kWholeLimit) {
    auto whole = static_cast<std::uint32_t>(magnitude);
    if (static_cast<float>(whole) == magnitude) {
      char reversed[kShownDigits];
      int n = 0;
      do {
        reversed[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
      } while (whole != 0);
      while (n > 0) *p++ = reversed[--n];
      return static_cast<std::size_t>(p - out);
    }
  }

  // The float widens to double exactly, and to_chars rounds that exact value correctly.
  char wide[32];
#if defined(__cpp_lib_to_chars)
  const char* wideEnd = std::to_chars(wide, wide + sizeof wide, double{magnitude},
                                      std::chars_format::scientific, kWideDecimals)
                            .ptr;
#else
  const int wideLength = std::snprintf(wide, sizeof wide, "%.*e", kWideDecimals, double{magnitude});
  const char* wideEnd = wide + wideLength;
#endif
  char digits[kShownDigits];
  digits[0] = wide[0];
  std::memcpy(digits + 1, wide + 2, kShownDigits - 1);
  const char* exponentSign = wide + kWideDecimals + 3;  // behind "d.", the decimals and "e"
  int point = 0;                                        // power of ten of the first digit
  for (const char* e = exponentSign + 1; e < wideEnd; ++e) point = point * 10 + (*e - '0');
  if (*exponentSign == '-') point = -point;

  // Only the 8th digit of the wide form decides, and a 5 always rounds up.
  if (wide[kShownDigits + 1] >= '5') {
    int i = kShownDigits - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++point;
    }
  }
  int count = kShownDigits;  // significant digits kept, no trailing zero
  while (count > 1 && digits[count - 1] == '0') --count;

  const int front = point + 1;      // digits in front of the decimal point
  const int scale = front - count;  // power of ten of the last digit
  if (front <= kLayoutLimit && scale >= -kLayoutLimit) {
    if (front >= count) {
      std::memcpy(p, digits, static_cast<std::size_t>(count));
      p += count;
      std::memset(p, '0', static_cast<std::size_t>(front - count));
      p += front - count;
    } else if (front > 0) {
      std::memcpy(p, digits, static_cast<std::size_t>(front));
      p += front;
      *p++ = '.';
      std::memcpy(p, digits + front, static_cast<std::size_t>(count - front));
      p += count - front;
    } else {
      *p++ = '.';
      std::memset(p, '0', static_cast<std::size_t>(-front));
      p += -front;
      std::memcpy(p, digits, static_cast<std::size_t>(count));
      p += count;
    }
  } else {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      std::memcpy(p, digits + 1, static_cast<std::size_t>(count - 1));
      p += count - 1;
    }
    *p++ = 'E';
    p = putExponent(p, point);
  }
  return static_cast<std::size_t>(p - out);
}

std::string numberText(float value) {
  char text[kNumberTextSize];
  return std::string(text, numberTextTo(text, value));
}

}  // namespace console
