#include "console/values/random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/values/clock.h"
#include "console/values/run_failure.h"
#include "console/values/single.h"

namespace {

using console::pick;
using console::RandomSource;
using console::toSingle;
using console::wholePart;

constexpr double kScale = 16777216.0;

TEST(RandomSource, FirstDrawFromTheInitialState) {
  RandomSource random;
  EXPECT_EQ(random.state(), 327680u);
  EXPECT_EQ(random.next(), static_cast<float>(11837123 / kScale));
  EXPECT_EQ(random.state(), 11837123u);
}

TEST(RandomSource, SeedAtNoonThenThreeDraws) {
  // 43200.0 is 0x40E5180000000000: h = 0x40E5, l = 0x1800.
  RandomSource random;
  random.seed(43200.0);
  EXPECT_EQ(random.state(), 5825792u);
  const std::uint32_t states[] = {9236419, 8625018, 1520725};
  const int picks10[] = {5, 5, 0};
  const int picks12[] = {6, 6, 1};
  RandomSource forPicks10 = random;
  RandomSource forPicks12 = random;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(random.next(), static_cast<float>(states[i] / kScale)) << i;
    EXPECT_EQ(random.state(), states[i]) << i;
    EXPECT_EQ(pick(forPicks10, 10), picks10[i]) << i;
    EXPECT_EQ(pick(forPicks12, 12), picks12[i]) << i;
  }
}

TEST(RandomSource, SeedingKeepsTheLowEightBits) {
  RandomSource random;
  random.seed(43200.0);
  const float first = random.next();  // state 9236419 = 0x8CEFC3
  random.seed(43200.0);
  EXPECT_EQ(random.state(), 5825987u);  // 0x58E5C3
  EXPECT_NE(random.next(), first);
}

TEST(RandomSource, SeedUsesSignAndExponentBitsToo) {
  // -43200.0 differs only in bit 63, so h and therefore the state's bit 23 flips.
  RandomSource positive;
  RandomSource negative;
  positive.seed(43200.0);
  negative.seed(-43200.0);
  EXPECT_EQ(positive.state() ^ negative.state(), 0x800000u);
}

TEST(RandomSource, FullPeriodAndZeroOnlyAfterItsState) {
  // From the initial state every one of the 2^24 states comes exactly once before the start
  // comes back; every value is below 1 and the only 0 follows the state 13497921.
  RandomSource random;
  std::vector<bool> seen(1u << 24);
  const std::uint32_t start = random.state();
  long zeros = 0;
  bool repeated = false;
  for (std::uint32_t i = 0; i < (1u << 24); ++i) {
    const std::uint32_t before = random.state();
    const float value = random.next();
    if (value >= 1.0f || value < 0.0f) ADD_FAILURE() << "value " << value << " after " << before;
    if (value == 0.0f) {
      ++zeros;
      EXPECT_EQ(before, 13497921u);
    }
    if (seen[random.state()]) repeated = true;
    seen[random.state()] = true;
  }
  EXPECT_FALSE(repeated);
  EXPECT_EQ(random.state(), start);
  EXPECT_EQ(zeros, 1);
}

// The drills' picks against the exact product, for every state the source can be in: a pick
// after a step that leaves state s is the whole part of s * n / 2^24, which integers give
// exactly. The full period (above) takes the source through all 2^24 states.
TEST(RandomSource, EveryPickIsTheWholePartOfTheExactProduct) {
  for (const int n : {2, 3, 9, 10, 12}) {
    RandomSource random;
    long wrong = 0;
    for (std::uint32_t i = 0; i < (1u << 24); ++i) {
      const int picked = pick(random, n);
      const auto exact =
          static_cast<int>((std::uint64_t{random.state()} * static_cast<unsigned>(n)) >> 24);
      if (picked != exact && ++wrong <= 3) {
        ADD_FAILURE() << "n " << n << ", state " << random.state() << ": " << picked << ", not "
                      << exact;
      }
    }
    EXPECT_EQ(wrong, 0) << "n " << n;
  }
}

// States whose products, rounded to a float first, would reach the next whole number.
TEST(RandomSource, PicksUseTheUnroundedProduct) {
  struct Case {
    std::uint32_t state;  // the state the pick's step leaves
    int n;
    int whole;
  };
  for (const Case& c : {Case{15099494, 10, 8}, Case{15379114, 12, 10}}) {
    // The state before it, found by stepping: the source has no way to be set.
    RandomSource random;
    RandomSource ahead = random;
    while (ahead.next(), ahead.state() != c.state) random = ahead;
    EXPECT_EQ(pick(random, c.n), c.whole) << c.state;
    const auto value = static_cast<float>(c.state / kScale);
    EXPECT_EQ(static_cast<int>(value * static_cast<float>(c.n)), c.whole + 1) << c.state;
  }
}

TEST(WholePart, RoundsTowardMinusInfinity) {
  const double cases[][2] = {
      {2.7, 2},
      {-2.3, -3},
      {-0.5, -1},
      {5, 5},
      {0.99999994, 0},
      {-5, -5},
      {-1e-300, -1},
      {1e300, 1e300},
      {0x1p52 - 0.5, 0x1p52 - 1},  // the last magnitude with a fraction
      {-(0x1p52 - 0.5), -0x1p52},  // and its negative, one below the truncation
      {0x1p52, 0x1p52},            // whole from here on
      {-0x1p63, -0x1p63},          // beyond any integer conversion
      {0x1.ffffffffffffp62, 0x1.ffffffffffffp62},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wholePart(c[0]), c[1]) << c[0];
    EXPECT_EQ(wholePart(c[0]), std::floor(c[0])) << c[0];
  }
  // Both signs, fractions and whole numbers, near and far from zero, against the C library.
  for (double x = 1e-3; x < 1e18; x *= 1.37) {
    for (const double v :
         {x, -x, x + 0.5, -x - 0.5, std::nextafter(x, 0.0), -std::nextafter(x, 0.0)}) {
      EXPECT_EQ(wholePart(v), std::floor(v)) << v;
    }
  }
  EXPECT_TRUE(std::signbit(wholePart(-0.0)));
  EXPECT_FALSE(std::signbit(wholePart(0.0)));
  EXPECT_EQ(wholePart(INFINITY), INFINITY);
  EXPECT_EQ(wholePart(-INFINITY), -INFINITY);
  EXPECT_TRUE(std::isnan(wholePart(NAN)));
}

// The kind of RunFailure that toSingle raises, or nothing when it returns.
std::optional<console::FailureKind> failureOf(double x) {
  try {
    (void)toSingle(x);
  } catch (const console::RunFailure& failure) {
    return failure.kind;
  }
  return std::nullopt;
}

TEST(ToSingle, RoundsToNearestEven) {
  const double boundary = 0x1.ffffffp127;  // halfway between FLT_MAX and 2^128
  struct Case {
    double x;
    float expected;
  };
  const Case cases[] = {
      {1.00000001, 1.0f},
      {1 + 0x1p-24, 1.0f},              // tie: to the even significand
      {1 + 3 * 0x1p-24, 1 + 0x1p-22f},  // tie: up to the even one
      {200.0 / 3, 66.66666412353516f},
      {1e-50, 0.0f},
      {0x1p-150, 0.0f},                     // half the smallest subnormal: tie to 0
      {0x1.0000000000001p-150, 0x1p-149f},  // just above it: the smallest subnormal
      {0x1.8p-140, 0x1.8p-140f},            // a subnormal, without failure
      {0x1.8p-149, 0x1p-148f},              // 1.5 times the smallest subnormal: tie to even
      {FLT_MAX, FLT_MAX},
      {std::nextafter(boundary, 0.0), FLT_MAX},
      {-std::nextafter(boundary, 0.0), -FLT_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(toSingle(c.x)), std::bit_cast<std::uint32_t>(c.expected))
        << c.x;
  }
  EXPECT_TRUE(std::signbit(toSingle(-0.0)));
}

TEST(ToSingle, BeyondTheRangeIsOverflow) {
  const double boundary = 0x1.ffffffp127;
  for (double x : {1e39, -1e39, boundary, -boundary, std::nextafter(boundary, INFINITY), DBL_MAX,
                   static_cast<double>(INFINITY)}) {
    EXPECT_EQ(failureOf(x), console::FailureKind::Overflow) << x;
    EXPECT_EQ(console::tryToSingle(x), std::nullopt) << x;
  }
  // Just inside the range both give the same Single.
  for (double x : {std::nextafter(boundary, 0.0), -std::nextafter(boundary, 0.0), 1e-50, 47000.0}) {
    EXPECT_EQ(console::tryToSingle(x), toSingle(x)) << x;
  }
}

// ---- The clock.

console::TimeOfDay testTime;

class RandomClock : public ::testing::Test {
 protected:
  void SetUp() override {
    console::setClock([] { return testTime; });
  }
  void TearDown() override { console::setClock(nullptr); }
};

TEST_F(RandomClock, SecondsSinceMidnight) {
  struct Case {
    console::TimeOfDay time;
    float seconds;
  };
  const Case cases[] = {
      {{9, 30, 15, 27}, 34215.26953125f},
      {{0, 0, 0, 0}, 0.0f},
      {{12, 0, 0, 0}, 43200.0f},
      {{23, 59, 59, 99}, static_cast<float>(8639999 / 100.0)},
      {{18, 12, 15, 99}, static_cast<float>(6553599 / 100.0)},  // just below 65536 seconds
  };
  for (const auto& c : cases) {
    testTime = c.time;
    EXPECT_EQ(console::secondsSinceMidnight(), c.seconds)
        << c.time.hours << ":" << c.time.minutes << ":" << c.time.seconds << "."
        << c.time.hundredths;
  }
}

TEST_F(RandomClock, EveryHundredthGivesItsOwnValue) {
  // The busiest second of the day still tells its hundredths apart.
  float previous = -1;
  for (int h = 0; h < 100; ++h) {
    testTime = {23, 59, 59, h};
    const float now = console::secondsSinceMidnight();
    EXPECT_GT(now, previous) << h;
    previous = now;
  }
}

TEST_F(RandomClock, SeedFromClock) {
  struct Case {
    console::TimeOfDay time;
    std::uint32_t bits8to23;
  };
  const Case cases[] = {{{9, 30, 15, 27}, 0xF408}, {{0, 0, 0, 0}, 0}, {{12, 0, 0, 0}, 0x58E5}};
  for (const auto& c : cases) {
    testTime = c.time;
    RandomSource random;
    random.next();  // leaves 0xC3 in the low bits, which the seeding keeps
    random.seedFromClock();
    EXPECT_EQ(random.state(), c.bits8to23 << 8 | 0xC3) << c.time.hours;
  }
}

TEST_F(RandomClock, NullRestoresTheLocalClock) {
  testTime = {25, 0, 0, 0};  // impossible, so a reading from the test clock is recognisable
  EXPECT_EQ(console::secondsSinceMidnight(), 90000.0f);
  console::setClock(nullptr);
  const console::TimeOfDay now = console::localTimeOfDay();
  EXPECT_TRUE(now.hours >= 0 && now.hours < 24 && now.minutes >= 0 && now.minutes < 60 &&
              now.seconds >= 0 && now.seconds < 61 && now.hundredths >= 0 && now.hundredths < 100);
  EXPECT_LT(console::secondsSinceMidnight(), 86400.0f);
}

}  // namespace
