#include "console/values/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using console::numberText;

// ---- An independent, slow reference: exact decimal expansion with plain big-number arithmetic.

// Exact decimal expansion of a nonzero finite float's magnitude: the digits, most significant
// first, and the power of ten of the first digit.
struct ExactDecimal {
  std::string digits;
  int exponent;
};

// Little-endian limbs of nine decimal digits each.
using Limbs = std::vector<std::uint64_t>;
constexpr std::uint64_t kLimbBase = 1000000000;

void multiply(Limbs& limbs, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : limbs) {
    const std::uint64_t product = limb * factor + carry;
    limb = product % kLimbBase;
    carry = product / kLimbBase;
  }
  while (carry != 0) {
    limbs.push_back(carry % kLimbBase);
    carry /= kLimbBase;
  }
}

ExactDecimal exactDecimal(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t mantissa = bits & 0x7FFFFF;
  int twos = -149;  // value = mantissa * 2^twos
  if (biased != 0) {
    mantissa |= 0x800000;
    twos = biased - 150;
  }
  Limbs limbs{mantissa};  // below 2^24, so one limb
  // m * 2^-k is m * 5^k / 10^k: multiply by fives and move the point instead of dividing.
  // Factors up to 2^30 and 5^13 keep limb * factor + carry within 64 bits.
  for (int left = twos; left > 0; left -= 30)
    multiply(limbs, std::uint64_t{1} << std::min(left, 30));
  for (int left = -twos; left > 0; left -= 13) {
    std::uint64_t factor = 1;
    for (int i = 0; i < std::min(left, 13); ++i) factor *= 5;
    multiply(limbs, factor);
  }
  std::string digits = std::to_string(limbs.back());
  for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
    const std::string limb = std::to_string(*it);
    digits += std::string(9 - limb.size(), '0') + limb;
  }
  const int fraction = twos < 0 ? -twos : 0;  // decimal places of the expansion
  return {digits, static_cast<int>(digits.size()) - 1 - fraction};
}

std::string referenceText(float value) {
  std::string sign = value < 0 ? "-" : " ";
  if (value == 0) return " 0";
  auto [exact, exponent] = exactDecimal(value);

  // 16 digits, rounded half up at the 16th. (For a float an exact tie there cannot reach the
  // 8th digit, so the tie rule does not show in the text.)
  exact.resize(std::max<std::size_t>(exact.size(), 17), '0');
  std::uint64_t wide = std::stoull(exact.substr(0, 16));
  if (exact[16] >= '5') ++wide;
  if (wide == 10000000000000000) {
    wide /= 10;
    ++exponent;
  }
  // 7 digits, decided by the 8th alone.
  std::uint64_t shown = wide / 1000000000;
  if (wide / 100000000 % 10 >= 5) ++shown;
  if (shown == 10000000) {
    shown /= 10;
    ++exponent;
  }
  std::string digits = std::to_string(shown);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int n = static_cast<int>(digits.size());
  const int s = exponent - n + 1;
  if (std::abs(s) <= 7 && n + s <= 7) {
    const int k = n + s;
    if (k >= n) return sign + digits + std::string(static_cast<std::size_t>(k - n), '0');
    if (k > 0)
      return sign + digits.substr(0, static_cast<std::size_t>(k)) + "." +
             digits.substr(static_cast<std::size_t>(k));
    return sign + "." + std::string(static_cast<std::size_t>(-k), '0') + digits;
  }
  const int e = s + n - 1;
  std::string text = sign + digits.substr(0, 1);
  if (n > 1) text += "." + digits.substr(1);
  text += e < 0 ? "E-" : "E+";
  text += std::to_string(std::abs(e) / 10) + std::to_string(std::abs(e) % 10);
  return text;
}

float fromBits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

// ---- Known texts.

struct Case {
  float value;
  const char* text;
};

TEST(NumberText, KnownValues) {
  const Case cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {5.0f, " 5"},
      {47.0f, " 47"},
      {47000.0f, " 47000"},
      {static_cast<float>(3.0 * 100 / 5), " 60"},
      // Percentages show the digits of the Single, not of the exact quotient.
      {static_cast<float>(200.0 / 3), " 66.66666"},
      {static_cast<float>(500.0 / 6), " 83.33334"},
      {static_cast<float>(500.0 / 11), " 45.45454"},
      {static_cast<float>(600.0 / 11), " 54.54546"},
      {12.5f, " 12.5"},
      {0.5f, " .5"},
      {0.25f, " .25"},
      {-0.5f, "-.5"},
      {-3.0f, "-3"},
      {9999999.0f, " 9999999"},
      {1234566.5f, " 1234567"},  // a 5 in the 8th place rounds up, not to even
      {1234567.5f, " 1234568"},
      {10000000.0f, " 1E+07"},
      {82000000.0f, " 8.2E+07"},
      {12345678.0f, " 1.234568E+07"},
      {123456789.0f, " 1.234568E+08"},
      {0.00001f, " .00001"},  // 9999999|7...: the carry runs through all seven digits
      {0.0000001f, " .0000001"},
      {0.0001234f, " .0001234"},
      {0.00000015f, " 1.5E-07"},
      {0.001234567f, " 1.234567E-03"},
      {std::nextafter(1.0f, 0.0f), " .9999999"},  // 9999999|40...: the 8th digit is below 5
      {FLT_MAX, " 3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {FLT_MIN, " 1.175494E-38"},
      {fromBits(1), " 1.401298E-45"},  // the smallest subnormal
      {-fromBits(1), "-1.401298E-45"},
      {1e-10f, " 1E-10"},
      {1e10f, " 1E+10"},
      {-16777216.0f, "-1.677722E+07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
    // The comparisons below are only worth something if the reference knows these too.
    EXPECT_EQ(referenceText(c.value), c.text) << "reference, value " << c.value;
  }
}

// No digits to show: fixed texts, every byte of them written.
TEST(NumberText, InfinityAndNan) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float value;
    const char* text;
  } cases[] = {{inf, " inf"}, {-inf, "-inf"}, {nan, " nan"}, {-nan, " nan"}};
  for (const auto& c : cases) {
    char buffer[20];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    const std::size_t length = console::numberTextTo(buffer, c.value);
    EXPECT_EQ(std::string(buffer, length), c.text) << "value " << c.value;
    EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumberText, NumberTextToMatchesAndFitsItsSize) {
  // Guard bytes behind the kNumberTextSize allowed ones must stay untouched.
  for (float value : {-FLT_MAX, -fromBits(1), -1.234567e-10f, 0.0f, 66.66666f}) {
    char buffer[20];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    const std::size_t length = console::numberTextTo(buffer, value);
    EXPECT_LE(length, console::kNumberTextSize);
    EXPECT_EQ(std::string(buffer, length), numberText(value));
    for (std::size_t i = console::kNumberTextSize; i < sizeof buffer; ++i) {
      EXPECT_EQ(buffer[i], '#') << i;
    }
  }
  EXPECT_EQ(numberText(-FLT_MAX).size(), console::kNumberTextSize);
}

// ---- Against the reference over many floats.

// Compares a batch and reports the first few differences only, so that a fault does not flood
// the log.
class ReferenceCheck {
 public:
  void check(float value) {
    ++checked_;
    const std::string text = numberText(value);
    const std::string expected = referenceText(value);
    if (text == expected) return;
    if (++mismatches_ <= 10) {
      ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint32_t>(value) << ": \""
                    << text << "\", reference \"" << expected << "\"";
    }
  }
  ~ReferenceCheck() {
    EXPECT_EQ(mismatches_, 0) << "of " << checked_ << " values";
    EXPECT_GT(checked_, 0);
  }

 private:
  long checked_ = 0;
  long mismatches_ = 0;
};

TEST(NumberText, PowersOfTwoAndTenAndTheirNeighbours) {
  std::vector<float> values;
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
  for (int e = -45; e <= 38; ++e) {
    const float power = static_cast<float>(std::pow(10.0L, e));
    if (power != 0 && std::isfinite(power)) values.push_back(power);
  }
  const std::size_t powers = values.size();
  for (std::size_t i = 0; i < powers; ++i) {
    values.push_back(std::nextafter(values[i], 0.0f));
    values.push_back(std::nextafter(values[i], INFINITY));
  }
  ReferenceCheck reference;
  for (float value : values) {
    if (!std::isfinite(value)) continue;
    reference.check(value);
    reference.check(-value);
  }
}

TEST(NumberText, RandomBitPatterns) {
  std::mt19937 generator(20240611);
  ReferenceCheck reference;
  for (int i = 0; i < 3000000; ++i) {
    const float value = fromBits(static_cast<std::uint32_t>(generator()));
    if (!std::isfinite(value)) continue;
    reference.check(value);
  }
}

TEST(NumberText, WholeNumbers) {
  // Small ones of both signs, then every float around 10,000,000, where the fixed layout ends
  // and the floats are whole numbers.
  ReferenceCheck reference;
  for (int i = 0; i <= 200000; ++i) {
    reference.check(static_cast<float>(i));
    reference.check(-static_cast<float>(i));
  }
  for (float value = 9900000.0f; value <= 10100000.0f; value = std::nextafter(value, INFINITY)) {
    reference.check(value);
  }
}

}  // namespace
