#include "console/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace console {

namespace {

constexpr int kShownDigits = 7;
// The wide form that the shown digits are taken from: 16 significant digits, laid out by
// to_chars as "d.ddddddddddddddde+XX".
constexpr int kWideDecimals = 15;
constexpr int kLayoutLimit = 7;  // fixed layout: at most 7 places before and after the point

// Writes |exponent| as at least two digits.
char* putExponent(char* p, int exponent) {
  *p++ = exponent < 0 ? '-' : '+';
  if (exponent < 0) exponent = -exponent;
  *p++ = static_cast<char>('0' + exponent / 10);
  *p++ = static_cast<char>('0' + exponent % 10);
  return p;
}

}  // namespace

std::size_t numberTextTo(char* out, float value) {
  char* p = out;
  *p++ = value < 0 ? '-' : ' ';

  char digits[kShownDigits];
  int count = 1;  // significant digits kept, no trailing zero
  int point = 0;  // power of ten of the first digit
  if (value == 0) {
    digits[0] = '0';
  } else {
    // The float widens to double exactly; to_chars rounds its exact value correctly.
    char wide[32];
    const auto wideEnd = std::to_chars(wide, wide + sizeof wide, std::fabs(double{value}),
                                       std::chars_format::scientific, kWideDecimals)
                             .ptr;
    digits[0] = wide[0];
    std::memcpy(digits + 1, wide + 2, kShownDigits - 1);
    const char* sign = wide + kWideDecimals + 3;  // behind "d." and the decimals, then "e"
    for (const char* e = sign + 1; e < wideEnd; ++e) point = point * 10 + (*e - '0');
    if (*sign == '-') point = -point;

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
    count = kShownDigits;
    while (count > 1 && digits[count - 1] == '0') --count;
  }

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
  char text[16];
  return std::string(text, numberTextTo(text, value));
}

}  // namespace console
